// Pages as the graphic operations see them: sizes and row strides, the grey ramp, the handle
// table, persistence, alpha links, and the clipping every operation starts with.
#include "graphics/page.h"

#include <gtest/gtest.h>

#include <climits>

namespace vostel {
namespace {

TEST(PageTest, StridesPadRowsToFourBytesAndNewPalettesAreAGreyRamp) {
  Pages pages;
  // The fourth argument asks for a paletted page and the fifth for a persistent one, as the
  // persistence test below shows with its kept page.
  const int32_t grey = page_create_blank(pages, 3, 2, true, false);
  const int32_t colour = page_create_blank(pages, 3, 2, false, false);
  const Page& g = *page_find(pages, grey);
  const Page& c = *page_find(pages, colour);
  // A paletted pixel is one byte, so three pixels take 3 bytes and the row is padded up to the
  // next multiple of four, 4.
  EXPECT_EQ(g.stride, 4);
  EXPECT_EQ(c.stride, 12);  // 3 x 3 = 9, rounded up
  // byte_size is stride times height: 12 x 2 = 24.
  EXPECT_EQ(c.byte_size(), 24u);
  // Each palette entry takes four bytes: entry i holds i in its first three bytes and 0 in its
  // fourth, so index 128 shows mid grey.
  for (int i : {0, 1, 128, 255}) {
    const uint8_t* e = &g.palette[static_cast<size_t>(i) * 4];
    EXPECT_EQ(e[0], i);
    EXPECT_EQ(e[1], i);
    EXPECT_EQ(e[2], i);
    EXPECT_EQ(e[3], 0);
  }
  // A new page starts with every pixel byte at zero, padding included.
  for (size_t i = 0; i < c.byte_size(); ++i) EXPECT_EQ(c.bits[i], 0) << i;
  // The pixel buffer starts on a kPixelAlignment boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c.bits.get()) % kPixelAlignment, 0u);
}

TEST(PageTest, HandlesAreNeverGivenTwiceAndFreedOnesFindNothing) {
  Pages pages;
  const int32_t a = page_create_blank(pages, 1, 1, false, false);
  // page_free answers false when the page is really gone and true when it was kept, as the
  // persistence test shows.
  EXPECT_FALSE(page_free(pages, a, false));
  const int32_t b = page_create_blank(pages, 1, 1, false, false);
  // A freed handle is not handed out again, so a stale handle can never find a newer page.
  EXPECT_NE(a, b);
  EXPECT_FALSE(page_is_live(pages, a));
  EXPECT_EQ(page_find(pages, a), nullptr);
  EXPECT_TRUE(page_is_live(pages, b));
  // Handle 0 is never live; page_create_blank also answers 0 when it refuses a size.
  EXPECT_FALSE(page_is_live(pages, 0));
}

TEST(PageTest, PersistentPagesStayUnlessForcedAndAlphaLinksNeverDangle) {
  Pages pages;
  const int32_t kept = page_create_blank(pages, 4, 4, false, true);
  const int32_t alpha = page_create_blank(pages, 4, 4, true, false);
  const int32_t transient = page_create_blank(pages, 4, 4, false, false);
  // Both pages point at the same alpha page, which is itself transient.
  page_find(pages, kept)->alpha = alpha;
  page_find(pages, transient)->alpha = alpha;
  // A persistent page survives an unforced free; the true answer says it was kept.
  EXPECT_TRUE(page_free(pages, kept, false));  // kept
  EXPECT_TRUE(page_is_live(pages, kept));
  // Frees every page that is not persistent, the shared alpha page included.
  page_free_transient(pages);
  EXPECT_TRUE(page_is_live(pages, kept));
  EXPECT_FALSE(page_is_live(pages, alpha));
  EXPECT_FALSE(page_is_live(pages, transient));
  // The kept page's link to the alpha page that was just freed is reset to 0 rather than left
  // pointing at nothing.
  EXPECT_EQ(page_find(pages, kept)->alpha, 0);
  // A true third argument forces even a persistent page out.
  EXPECT_FALSE(page_free(pages, kept, true));
  EXPECT_FALSE(page_is_live(pages, kept));
}

TEST(PageTest, SizesBeyondTheLimitAreRefusedWithoutOverflowing) {
  Pages pages;
  PageAllocError error = PageAllocError::kNone;
  // The stride alone overflows 32 bits; stride x height overflows them many times over.
  EXPECT_EQ(page_create_blank(pages, INT32_MAX, INT32_MAX, false, false, &error), 0);
  EXPECT_EQ(error, PageAllocError::kTooLarge);
  // A paletted page of 2^20 x 2^20 needs 2^40 bytes, far beyond the limit, even though its stride
  // alone is small.
  EXPECT_EQ(page_create_blank(pages, 1 << 20, 1 << 20, true, false, &error), 0);
  EXPECT_EQ(error, PageAllocError::kTooLarge);
  // A refused size leaves nothing behind in the live table.
  EXPECT_TRUE(pages.live.empty());
}

// clip_rect trims the rectangle in place to the page and answers true when nothing is left,
// zeroing it in that case.
TEST(PageTest, ClipRectKeepsWhatLiesOnThePage) {
  Pages pages;
  const Page& p = *page_find(pages, page_create_blank(pages, 100, 50, false, false));
  struct Case {
    PageRect in;
    bool empty;
    PageRect out;
  };
  // Trace for (-5, -5, 20, 20): the 5 columns left of 0 are cut, leaving x 0 and w 15. For (90,
  // 40, 20, 20) on the 100 x 50 page, w becomes 100 - 90 = 10 and h 50 - 40 = 10. The INT32 cases
  // check that edges far off the page are handled without overflowing.
  const Case cases[] = {
      {{10, 10, 20, 20}, false, {10, 10, 20, 20}},
      {{-5, -5, 20, 20}, false, {0, 0, 15, 15}},
      {{90, 40, 20, 20}, false, {90, 40, 10, 10}},
      {{-10, 0, 10, 10}, true, {0, 0, 0, 0}},
      {{100, 0, 10, 10}, true, {0, 0, 0, 0}},
      {{0, 0, 0, 5}, true, {0, 0, 0, 0}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, {0, 0, 0, 0}},
      {{INT32_MAX, 0, INT32_MAX, 1}, true, {0, 0, 0, 0}},
      {{-1, -1, INT32_MAX, INT32_MAX}, false, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    PageRect r = c.in;
    EXPECT_EQ(clip_rect(p, r), c.empty) << c.in.x << "," << c.in.y;
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.y, c.out.y);
    EXPECT_EQ(r.w, c.out.w);
    EXPECT_EQ(r.h, c.out.h);
  }
}

// clip_rect_pair cuts a source rectangle and the destination point together, so whatever is cut
// from one side is cut from the other and both end up the same size.
TEST(PageTest, ClipRectPairMovesEachSideWithTheOther) {
  Pages pages;
  const Page& src = *page_find(pages, page_create_blank(pages, 50, 40, false, false));
  const Page& dst = *page_find(pages, page_create_blank(pages, 30, 20, false, false));
  struct Case {
    PageRect s;
    int32_t dx, dy;
    bool empty;
    PageRect s_out, d_out;
  };
  // Trace for the second case: the destination at (-4, -2) loses 4 columns and 2 rows, so the
  // source moves from (10, 10) to (14, 12) and shrinks from 20 x 10 to 16 x 8.
  const Case cases[] = {
      // Source off its page's left and top: the destination moves along.
      {{-5, -3, 20, 10}, 0, 0, false, {0, 0, 15, 7}, {5, 3, 15, 7}},
      // Destination off its page: the source moves along.
      {{10, 10, 20, 10}, -4, -2, false, {14, 12, 16, 8}, {0, 0, 16, 8}},
      // Cut at the destination's right and bottom edges.
      {{0, 0, 50, 40}, 25, 15, false, {0, 0, 5, 5}, {25, 15, 5, 5}},
      // Nothing left.
      {{0, 0, 10, 10}, 30, 0, true, {}, {}},
      {{45, 0, 10, 10}, -10, 0, true, {}, {}},
      {{INT32_MIN, 0, INT32_MAX, 5}, INT32_MAX, 0, true, {}, {}},
  };
  for (const Case& c : cases) {
    PageRect s = c.s;
    // Only the destination's position is given; its w and h start at 0 and come back filled in by
    // the clip.
    PageRect d{c.dx, c.dy, 0, 0};
    EXPECT_EQ(clip_rect_pair(src, s, dst, d), c.empty) << c.s.x << "," << c.dx;
    EXPECT_EQ((std::array<int32_t, 4>{s.x, s.y, s.w, s.h}),
              (std::array<int32_t, 4>{c.s_out.x, c.s_out.y, c.s_out.w, c.s_out.h}));
    EXPECT_EQ((std::array<int32_t, 4>{d.x, d.y, d.w, d.h}),
              (std::array<int32_t, 4>{c.d_out.x, c.d_out.y, c.d_out.w, c.d_out.h}));
  }
}

// rgb_value puts red in the low byte, green above it and blue above that: (0, 0, 255) is 255 << 16
// = 16711680.
TEST(PageTest, ColourValuesKeepTheLowByteOfEachComponent) {
  EXPECT_EQ(rgb_value(255, 0, 0), 255);
  EXPECT_EQ(rgb_value(0, 0, 255), 16711680);
  // 256 keeps only its low byte, 0, so the value is 1 << 8 plus 1 << 16 = 65792.
  EXPECT_EQ(rgb_value(256, 1, 1), 65792);
}

}  // namespace
}  // namespace vostel
