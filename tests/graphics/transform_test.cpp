// Rotate-and-scale and stretch as pictures: which source pixel lands where, written as rows of
// labels, for the engine's exact fixed-point steps and error counters, with their clipping and
// the cases that draw nothing.
#include "graphics/transform.h"

#include <gtest/gtest.h>

#include "graphics/copy_ops.h"
#include "graphics/graphics_fixture.h"

namespace vostel {
namespace {

using test::new_page;
using test::paint;
using test::picture;

TEST(RotateScaleTest, AQuarterTurnIsLabelledClockwiseAndBack) {
  Pages pages;
  Page& src = new_page(pages, 3, 2, true);
  paint(src, {"abc", "def"});
  struct Case {
    float angle;
    const char* expected;
  };
  // Centred on (1, 1) of the source and of the 3 x 3 destination; the source's middle row
  // turns onto the destination's middle column.
  for (const Case& c :
       {Case{90, ".da\n.eb\n.fc\n"}, Case{-90, "cf.\nbe.\nad.\n"}, Case{450, ".da\n.eb\n.fc\n"}}) {
    Page& dst = new_page(pages, 3, 3, true);
    EXPECT_TRUE(rotate_scale_copy(src, nullptr, {0, 0, 3, 2}, dst, nullptr, {0, 0, 3, 3}, c.angle,
                                  1.0f, 1.0f));
    EXPECT_EQ(picture(dst), c.expected) << c.angle;
  }
}

TEST(RotateScaleTest, ScalesStepInFixedPointAboutTheCentres) {
  Pages pages;
  Page& src = new_page(pages, 2, 1, true);
  paint(src, {"ab"});
  Page& dst = new_page(pages, 4, 2);
  // Twice as wide and high: the source centre (1, 0) sits at the destination's (2, 1).
  const auto changed =
      rotate_scale_copy(src, nullptr, {0, 0, 2, 1}, dst, nullptr, {0, 0, 4, 2}, 0, 2.0f, 2.0f);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->w, 4);
  EXPECT_EQ(picture(dst), "....\naabb\n");
  // A scale of 0.002 or less, or full colour into paletted, draws nothing.
  Page& grey = new_page(pages, 4, 2, true);
  EXPECT_FALSE(
      rotate_scale_copy(src, nullptr, {0, 0, 2, 1}, dst, nullptr, {0, 0, 4, 2}, 30, 0.001f, 1.0f));
  EXPECT_FALSE(rotate_scale_copy(src, nullptr, {0, 0, 2, 1}, dst, nullptr, {0, 0, 4, 2}, 30, 1.0f,
                                 -0.0015f));
  EXPECT_TRUE(
      rotate_scale_copy(src, nullptr, {0, 0, 2, 1}, dst, nullptr, {0, 0, 4, 2}, 30, 1.0f, -0.003f));
  EXPECT_FALSE(
      rotate_scale_copy(dst, nullptr, {0, 0, 4, 2}, grey, nullptr, {0, 0, 4, 2}, 30, 1.0f, 1.0f));
}

TEST(RotateScaleTest, WholeTurnsAtScaleOneAreCentredCopiesWithTheirAlpha) {
  Pages pages;
  Page& src = new_page(pages, 3, 2, true);
  paint(src, {"abc", "def"});
  Page& dst = test::new_page_with_alpha(pages, 5, 4, true);
  Page& dst_alpha = *page_alpha(pages, dst);
  std::memset(dst_alpha.bits.get(), 255, dst_alpha.byte_size());
  const auto changed =
      rotate_scale_copy(src, nullptr, {0, 0, 3, 2}, dst, &dst_alpha, {0, 0, 5, 4}, 360, 1, 1);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->x, 1);
  EXPECT_EQ(changed->y, 1);
  EXPECT_EQ(picture(dst), ".....\n.abc.\n.def.\n.....\n");
  // Without a source alpha page, the copied pixels become opaque.
  EXPECT_EQ(dst_alpha.row(1)[1], 0);
  EXPECT_EQ(dst_alpha.row(0)[0], 255);
}

TEST(RotateScaleTest, RotatedPixelsTakeTheSourcesTransparency) {
  Pages pages;
  Page& src = test::new_page_with_alpha(pages, 3, 2, true);
  paint(src, {"abc", "def"});
  paint(*page_alpha(pages, src), {"123", "456"});
  Page& dst = test::new_page_with_alpha(pages, 3, 3, true);
  Page& dst_alpha = *page_alpha(pages, dst);
  paint(dst_alpha, {"zzz", "zzz", "zzz"});
  EXPECT_TRUE(rotate_scale_copy(src, page_alpha(pages, src), {0, 0, 3, 2}, dst, &dst_alpha,
                                {0, 0, 3, 3}, 90, 1, 1));
  EXPECT_EQ(picture(dst_alpha), "z41\nz52\nz63\n");
}

TEST(StretchTest, ShrinkingAndEnlargingWalkTheErrorCounters) {
  Pages pages;
  Page& src = new_page(pages, 4, 4, true);
  paint(src, {"abcd", "efgh", "ijkl", "mnop"});
  Page& small = new_page(pages, 2, 2, true);
  ASSERT_TRUE(stretch_copy(src, {0, 0, 4, 4}, small, {0, 0, 2, 2}));
  EXPECT_EQ(picture(small), "fh\nnp\n");  // pixels 1 and 3 of rows 1 and 3

  Page& big = new_page(pages, 4, 4);  // full colour, through the palette
  ASSERT_TRUE(stretch_copy(small, {0, 0, 2, 2}, big, {0, 0, 4, 4}));
  EXPECT_EQ(picture(big), "ffhh\nffhh\nnnpp\nnnpp\n");

  Page& odd = new_page(pages, 7, 1, true);
  ASSERT_TRUE(stretch_copy(src, {0, 0, 3, 1}, odd, {0, 0, 7, 1}));
  EXPECT_EQ(picture(odd), "aaabbcc\n");
}

TEST(StretchTest, ClippingMovesTheOtherRectangleInProportion) {
  Pages pages;
  Page& src = new_page(pages, 4, 1, true);
  paint(src, {"abcd"});
  struct Case {
    PageRect s;
    PageRect d;
    const char* expected;
  };
  const Case cases[] = {
      {{0, 0, 4, 1}, {-2, 0, 8, 1}, "bbccdd..\n"},  // the destination's left edge
      {{-2, 0, 4, 1}, {0, 0, 8, 1}, "....aabb\n"},  // the source's left edge
      {{2, 0, 4, 1}, {0, 0, 8, 1}, "ccdd....\n"},   // the source's right edge
      {{0, 0, 4, 1}, {4, 0, 8, 1}, "....aabb\n"},   // the destination's right edge
  };
  for (const Case& c : cases) {
    Page& dst = new_page(pages, 8, 1, true);
    stretch_copy(src, c.s, dst, c.d);
    EXPECT_EQ(picture(dst), c.expected) << c.s.x << " " << c.d.x;
  }
}

TEST(StretchTest, EmptySizesAndFullColourIntoPalettedDrawNothing) {
  Pages pages;
  Page& src = new_page(pages, 4, 4);
  Page& dst = new_page(pages, 4, 4);
  Page& grey = new_page(pages, 4, 4, true);
  for (const PageRect& s : {PageRect{0, 0, 0, 4}, PageRect{0, 0, 4, -1}}) {
    EXPECT_FALSE(stretch_copy(src, s, dst, {0, 0, 4, 4}));
    EXPECT_FALSE(stretch_copy(src, {0, 0, 4, 4}, dst, s));
  }
  EXPECT_FALSE(stretch_copy(src, {0, 0, 4, 4}, grey, {0, 0, 4, 4}));
  EXPECT_FALSE(stretch_copy(src, {0, 0, 4, 4}, dst, {5, 0, 4, 4}));
  EXPECT_FALSE(stretch_copy(src, {0, 0, 4, 4}, dst, {-100, 0, 50, 4}));
  // Proportions whose products pass 32 bits: the destination moves far off its page.
  EXPECT_FALSE(stretch_copy(src, {-2000000000, 0, 2000000004, 4}, dst, {0, 0, 2000000000, 4}));
}

TEST(TransformTest, DrawingWithinOnePageReadsTheSourceFirst) {
  for (int32_t shift : {-2, -1, 1, 2}) {
    Pages pages;
    Page& page = new_page(pages, 8, 8);
    Page& source = new_page(pages, 8, 8);
    Page& expected = new_page(pages, 8, 8);
    test::fill_random(page, 5);
    test::copy_pixels(page, source);
    test::copy_pixels(page, expected);
    const PageRect s{2, 2, 4, 4};
    const PageRect d{2 + shift, 2 - shift, 5, 3};
    stretch_copy(page, s, page, d);
    stretch_copy(source, s, expected, d);
    EXPECT_TRUE(test::same_pixels(page, expected)) << "stretch " << shift;
    test::copy_pixels(page, source);
    rotate_scale_copy(page, nullptr, s, page, nullptr, d, 33, 0.9f, 1.2f);
    rotate_scale_copy(source, nullptr, s, expected, nullptr, d, 33, 0.9f, 1.2f);
    EXPECT_TRUE(test::same_pixels(page, expected)) << "rotate " << shift;
  }
}

}  // namespace
}  // namespace vostel
