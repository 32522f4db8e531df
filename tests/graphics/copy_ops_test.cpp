// The copy primitives as every drawing uses them: page kinds, the transparency rules at their
// edges, the destination's alpha, refusals that draw nothing, and copies within one page that
// must come out as if the source had been read before anything was written.
#include "graphics/copy_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/graphics_fixture.h"

namespace vostel {
namespace {

using test::colour_at;
using test::copy_pixels;
using test::fill_random;
using test::new_page;
using test::new_page_with_alpha;
using test::same_pixels;

TEST(CopyOpsTest, PlainCopiesFollowThePageKinds) {
  Pages pages;
  Page& grey = new_page(pages, 4, 2, true);
  Page& colour = new_page(pages, 4, 2);
  grey.palette[7 * 4 + 0] = 0x30;  // entry 7: blue 0x30, green 0x20, red 0x10
  grey.palette[7 * 4 + 1] = 0x20;
  grey.palette[7 * 4 + 2] = 0x10;
  pixel_set(grey, 1, 1, 7);
  EXPECT_TRUE(copy_rect(grey, {0, 0, 4, 2}, colour, {0, 0, 4, 2}));
  EXPECT_EQ(colour_at(colour, 1, 1), 0x302010);
  EXPECT_EQ(colour_at(colour, 0, 0), 0);

  pixel_set(colour, 0, 0, 0x123456);
  EXPECT_FALSE(copy_rect(colour, {0, 0, 4, 2}, grey, {0, 0, 4, 2}));  // 24 to 8 bits
  EXPECT_EQ(grey.row(0)[0], 0);
  // Rectangles that do not lie on their pages, or differ in size, draw nothing.
  EXPECT_FALSE(copy_rect(colour, {1, 0, 4, 2}, colour, {0, 0, 4, 2}));
  EXPECT_FALSE(copy_rect(colour, {0, 0, 2, 2}, colour, {2, 0, 2, 1}));
  EXPECT_FALSE(copy_rect_level(colour, {0, 0, 1, 1}, grey, {0, 0, 1, 1}, 0));
}

TEST(CopyOpsTest, TransparencyEdgesAndTheLevelAddUp) {
  Pages pages;
  Page& src = new_page_with_alpha(pages, 4, 1);
  Page& src_alpha = *page_alpha(pages, src);
  Page& dst = new_page(pages, 4, 1);
  struct Case {
    uint8_t alpha;
    int32_t level;
    int32_t expected;  // of source 0xC8C8C8 over destination 0x101010
  };
  const Case cases[] = {
      {1, 0, 0xC8C8C8},     // T <= 1 copies
      {254, 0, 0x101010},   // T >= 254 keeps
      {60, 200, 0x101010},  // T = 260 keeps
      {0, 255, 0x101010},   // level 255 draws nothing
      {100, 0, 0x808080},   // (200 x 156 + 16 x 101) >> 8 = 128
      {50, 50, 0x808080},   // the same T from both parts
  };
  for (const Case& c : cases) {
    box_fill(src, {0, 0, 4, 1}, 0xC8C8C8);
    box_fill(dst, {0, 0, 4, 1}, 0x101010);
    std::memset(src_alpha.row(0), c.alpha, 4);
    EXPECT_TRUE(copy_rect_alpha(src, src_alpha, {0, 0, 4, 1}, dst, nullptr, {0, 0, 4, 1}, c.level));
    EXPECT_EQ(colour_at(dst, 3, 0), c.expected) << int{c.alpha} << " " << c.level;
  }
}

TEST(CopyOpsTest, TheDestinationsAlphaIsAttenuatedWhateverTheLevel) {
  Pages pages;
  Page& src = new_page_with_alpha(pages, 2, 1);
  Page& dst = new_page_with_alpha(pages, 2, 1);
  Page& src_alpha = *page_alpha(pages, src);
  Page& dst_alpha = *page_alpha(pages, dst);
  src_alpha.row(0)[0] = 127;
  src_alpha.row(0)[1] = 255;
  dst_alpha.row(0)[0] = 200;
  dst_alpha.row(0)[1] = 200;
  EXPECT_TRUE(copy_rect_alpha(src, src_alpha, {0, 0, 2, 1}, dst, &dst_alpha, {0, 0, 2, 1}, 255));
  EXPECT_EQ(dst_alpha.row(0)[0], 100);  // 200 x 128 >> 8
  EXPECT_EQ(dst_alpha.row(0)[1], 200);

  // The colour fill through a coverage page does the same to the alpha.
  Page& coverage = new_page(pages, 2, 1, true);
  coverage.row(0)[0] = 0;
  coverage.row(0)[1] = 127;
  EXPECT_TRUE(fill_through_alpha(coverage, {0, 0, 2, 1}, dst, &dst_alpha, {0, 0, 2, 1}, 0xFF00FF));
  EXPECT_EQ(colour_at(dst, 0, 0), 0xFF00FF);
  EXPECT_EQ(colour_at(dst, 1, 0), 0x800080);  // 255 x 129 >> 8
  EXPECT_EQ(dst_alpha.row(0)[0], 0);
  EXPECT_EQ(dst_alpha.row(0)[1], 100);
}

TEST(CopyOpsTest, BlendsThatCannotBeDoneAreRefusedAndDrawNothing) {
  Pages pages;
  Page& src = new_page(pages, 8, 8);
  Page& small_alpha = new_page(pages, 4, 4, true);
  Page& colour_alpha = new_page(pages, 8, 8);
  Page& grey_dst = new_page(pages, 8, 8, true);
  Page& dst = new_page(pages, 8, 8);
  Page& dst_small_alpha = new_page(pages, 2, 2, true);
  fill_random(src, 1);
  fill_random(grey_dst, 2);
  fill_random(dst, 3);
  Page& before = new_page(pages, 8, 8);
  copy_pixels(dst, before);
  const PageRect r{0, 0, 8, 8};
  EXPECT_FALSE(copy_rect_alpha(src, small_alpha, r, dst, nullptr, r, 0));
  EXPECT_FALSE(copy_rect_alpha(src, colour_alpha, r, dst, nullptr, r, 0));
  EXPECT_FALSE(
      copy_rect_alpha(src, small_alpha, {0, 0, 4, 4}, dst, &dst_small_alpha, {0, 0, 4, 4}, 0));
  EXPECT_FALSE(fill_through_alpha(small_alpha, r, dst, nullptr, r, 0));
  EXPECT_TRUE(same_pixels(dst, before));
  EXPECT_FALSE(
      copy_rect_alpha(grey_dst, small_alpha, {0, 0, 4, 4}, grey_dst, nullptr, {4, 4, 4, 4}, 0));
  EXPECT_FALSE(fill_through_alpha(small_alpha, {0, 0, 4, 4}, grey_dst, nullptr, {0, 0, 4, 4}, 0));
}

// One operation drawn from a source onto a destination, their alpha pages given.
using Draw = std::function<void(const Page& src, const Page& src_alpha, Page& dst, Page& dst_alpha,
                                PageRect s, PageRect d)>;

TEST(CopyOpsTest, CopiesWithinOnePageReadTheSourceFirst) {
  const std::pair<const char*, Draw> draws[] = {
      {"copy", [](const Page& s, const Page&, Page& d, Page&, PageRect sr,
                  PageRect dr) { copy_rect(s, sr, d, dr); }},
      {"level", [](const Page& s, const Page&, Page& d, Page&, PageRect sr,
                   PageRect dr) { copy_rect_level(s, sr, d, dr, 100); }},
      {"alpha", [](const Page& s, const Page& sa, Page& d, Page& da, PageRect sr,
                   PageRect dr) { copy_rect_alpha(s, sa, sr, d, &da, dr, 30); }},
  };
  for (const auto& [name, draw] : draws) {
    for (int32_t dy = -2; dy <= 2; ++dy) {
      for (int32_t dx = -3; dx <= 3; ++dx) {
        Pages pages;
        Page& page = new_page_with_alpha(pages, 9, 7);
        Page& alpha = *page_alpha(pages, page);
        fill_random(page, 10);
        fill_random(alpha, 11);
        // The same picture twice more: one to read from, one to draw on.
        Page& source = new_page_with_alpha(pages, 9, 7);
        Page& expected = new_page_with_alpha(pages, 9, 7);
        copy_pixels(page, source);
        copy_pixels(alpha, *page_alpha(pages, source));
        copy_pixels(page, expected);
        copy_pixels(alpha, *page_alpha(pages, expected));
        const PageRect s{3, 2, 5, 4};
        const PageRect d{3 + dx, 2 + dy, 5, 4};
        draw(page, alpha, page, alpha, s, d);
        draw(source, *page_alpha(pages, source), expected, *page_alpha(pages, expected), s, d);
        EXPECT_TRUE(same_pixels(page, expected)) << name << " " << dx << "," << dy;
        EXPECT_TRUE(same_pixels(alpha, *page_alpha(pages, expected)))
            << name << " " << dx << "," << dy;
      }
    }
  }
}

TEST(CopyOpsTest, SwapsExchangeAndOverlappingOnesLeaveTheMovedSourceWhole) {
  Pages pages;
  Page& a = new_page(pages, 6, 1, true);
  Page& b = new_page(pages, 6, 1, true);
  test::paint(a, {"abcdef"});
  test::paint(b, {"uvwxyz"});
  EXPECT_TRUE(swap_rect(a, {0, 0, 2, 1}, b, {3, 0, 2, 1}));
  EXPECT_EQ(test::picture(a), "xycdef\n");
  EXPECT_EQ(test::picture(b), "uvwabz\n");

  test::paint(a, {"abcdef"});
  EXPECT_TRUE(swap_rect(a, {0, 0, 4, 1}, a, {2, 0, 4, 1}));
  // The source takes the old cdef, then the destination the old abcd.
  EXPECT_EQ(test::picture(a), "cdabcd\n");
  EXPECT_FALSE(swap_rect(a, {0, 0, 1, 1}, new_page(pages, 1, 1), {0, 0, 1, 1}));
}

}  // namespace
}  // namespace vostel
