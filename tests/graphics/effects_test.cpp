// Effects on rectangles as their formulas give them at the edges a player sees (a level of 0 and
// 255, black under a sepia tone), the mosaic's centred grid and its random picks, and the alpha
// tables.
#include "graphics/effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/alpha_table.h"
#include "graphics/copy_ops.h"
#include "graphics/graphics_fixture.h"

namespace vostel {
namespace {

using test::colour_at;
using test::new_page;

TEST(EffectsTest, LevelFillsGoFromTheColourToTheOldPixels) {
  Pages pages;
  Page& page = new_page(pages, 3, 1);
  Page& grey = new_page(pages, 1, 1, true);
  struct Case {
    int32_t level;
    int32_t expected;  // 0xFF00FF over 0x000000
  };
  for (const Case& c :
       {Case{0, 0xFF00FF}, Case{-7, 0xFF00FF}, Case{127, 0x800080}, Case{255, 0}, Case{1000, 0}}) {
    box_fill(page, {0, 0, 3, 1}, 0);
    const auto changed = box_fill_level(page, {-1, 0, 3, 5}, 0xFF00FF, c.level);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->w, 2);
    EXPECT_EQ(colour_at(page, 1, 0), c.expected) << c.level;
    EXPECT_EQ(colour_at(page, 2, 0), 0);
  }
  // A paletted page blends the colour's low byte as an index.
  grey.row(0)[0] = 100;
  box_fill_level(grey, {0, 0, 1, 1}, 0x7FFFFFC8, 127);
  EXPECT_EQ(grey.row(0)[0], (129 * 200 + 128 * 100) >> 8);
  EXPECT_FALSE(box_fill_level(page, {3, 0, 1, 1}, 0, 0));
}

TEST(EffectsTest, MultiplyAndReverseWorkOnFullColourOnly) {
  Pages pages;
  Page& page = new_page(pages, 2, 1);
  pixel_set(page, 0, 0, 0x80FF40);
  ASSERT_TRUE(box_multiply(page, {0, 0, 1, 1}, 0x00FF7F));
  // red 0x40 x 128 >> 8, green 0xFF x 256 >> 8, blue 0x80 x 1 >> 8
  EXPECT_EQ(colour_at(page, 0, 0), 0x00FF20);
  ASSERT_TRUE(box_reverse(page, {0, 0, 2, 1}));
  EXPECT_EQ(colour_at(page, 0, 0), 0xFF00DF);
  EXPECT_EQ(colour_at(page, 1, 0), 0xFFFFFF);
  Page& grey = new_page(pages, 2, 1, true);
  EXPECT_FALSE(box_multiply(grey, {0, 0, 1, 1}, 0));
  EXPECT_FALSE(box_reverse(grey, {0, 0, 1, 1}));
}

TEST(EffectsTest, SepiaTonesByBrightnessAndKeepsWhatIsAsked) {
  Pages pages;
  Page& page = new_page(pages, 2, 1);
  const int32_t dark = rgb_value(64, 32, 0);
  const int32_t light = rgb_value(255, 255, 192);
  pixel_set(page, 1, 0, 0xFFFFFF);
  ASSERT_TRUE(sepia(page, {0, 0, 2, 1}, dark, light, std::nullopt));
  EXPECT_EQ(colour_at(page, 0, 0), dark);  // black: w = 1, k = 2048
  // White: w = 1786, k = 263; red (263 x 64 + 1786 x 255) >> 11 = 230.
  EXPECT_EQ(colour_at(page, 1, 0), rgb_value(230, 226, 167));

  pixel_set(page, 0, 0, 0);
  ASSERT_TRUE(sepia(page, {0, 0, 1, 1}, dark, light, 127));
  // h = 128, l = 129: red (128 x 0 + 129 x 64) / 256 = 32.
  EXPECT_EQ(colour_at(page, 0, 0), rgb_value(32, 16, 0));

  // A paletted page changes its palette; all of it is reported, as all of it shows the change.
  Page& grey = new_page(pages, 5, 5, true);
  const auto changed = sepia(grey, {1, 1, 1, 1}, dark, light, std::nullopt);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->w, 5);
  EXPECT_EQ(colour_at(grey, 4, 4), dark);  // index 0, black
  EXPECT_FALSE(sepia(grey, {5, 5, 1, 1}, dark, light, std::nullopt));
}

// Source columns of distinct colours; the generator always picks the block's first pixel, so
// each block shows the colour of its own first column.
std::vector<int32_t> mosaic_runs(int32_t width, int32_t block) {
  Pages pages;
  Page& src = new_page(pages, width, 1);
  for (int32_t x = 0; x < width; ++x) pixel_set(src, x, 0, x + 1);
  Page& dst = new_page(pages, width, 1);
  EXPECT_TRUE(mosaic(src, {0, 0, width, 1}, dst, {0, 0, 0, 0}, block, [](int32_t) { return 0; }));
  std::vector<int32_t> runs;
  for (int32_t x = 0; x < width; ++x) {
    if (x == 0 || colour_at(dst, x, 0) != colour_at(dst, x - 1, 0)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TEST(MosaicTest, BlocksLieOnAGridCentredOnTheRectangle) {
  EXPECT_EQ(mosaic_runs(25, 10), (std::vector<int32_t>{2, 10, 10, 3}));
  EXPECT_EQ(mosaic_runs(20, 10), (std::vector<int32_t>{10, 10}));
  EXPECT_EQ(mosaic_runs(7, 3), (std::vector<int32_t>{3, 3, 1}));
  EXPECT_EQ(mosaic_runs(4, 9), (std::vector<int32_t>{2, 2}));  // wider than the rectangle
  // A block below 1 is one pixel: the picture as it is.
  for (int32_t block : {1, 0, -5})
    EXPECT_EQ(mosaic_runs(3, block), (std::vector<int32_t>{1, 1, 1}));
}

TEST(MosaicTest, EachBlockAveragesThreeRandomPicksDrawnRowThenColumn) {
  Pages pages;
  Page& src = new_page(pages, 6, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) pixel_set(src, x, y, rgb_value(10 * x + y, 0, 0));
  }
  Page& dst = new_page(pages, 8, 8);
  std::vector<int32_t> bounds;
  const std::vector<int32_t> picks = {1, 2, 0, 0, 3, 1};  // (row, column) three times
  size_t next = 0;
  const RandomBelow random_below = [&](int32_t bound) {
    bounds.push_back(bound);
    return picks[next++ % picks.size()] % bound;
  };
  // Source (1, 0, 4, 4) at (2, 3), block 4: one block of 4 x 4.
  const auto changed = mosaic(src, {1, 0, 4, 4}, dst, {2, 3, 0, 0}, 4, random_below);
  ASSERT_TRUE(changed);
  EXPECT_EQ(bounds, (std::vector<int32_t>{4, 4, 4, 4, 4, 4}));
  // Picks (row 1, column 2), (0, 0), (3, 1) of the block: source pixels (3, 1), (1, 0), (2, 3),
  // red 31, 10, 23; average 21.
  EXPECT_EQ(colour_at(dst, 2, 3), rgb_value(21, 0, 0));
  EXPECT_EQ(colour_at(dst, 5, 6), rgb_value(21, 0, 0));
  EXPECT_EQ(colour_at(dst, 6, 3), 0);
  Page& grey = new_page(pages, 4, 4, true);
  EXPECT_FALSE(mosaic(grey, {0, 0, 4, 4}, dst, {0, 0, 0, 0}, 2, random_below));
}

TEST(AlphaTableTest, TablesRemapAlphaAndFadeAlongItsShape) {
  std::vector<int32_t> values(300);
  for (int32_t i = 0; i < 300; ++i) values[static_cast<size_t>(i)] = i * 2 - 100;
  const AlphaTable table = alpha_table_from(values);
  EXPECT_EQ(table[0], 0);  // -100 clamped
  EXPECT_EQ(table[100], 100);
  EXPECT_EQ(table[255], 255);  // 410 clamped

  Pages pages;
  Page& from = new_page(pages, 3, 2, true);
  Page& to = new_page(pages, 2, 3, true);
  test::paint(from, {"\x01\x32\x64", "\xC8\xC8\xC8"});
  test::paint(to, {"\x07\x07", "\x07\x07", "\x07\x07"});
  alpha_table_apply(from, to, table);
  EXPECT_EQ(to.row(0)[0], 0);    // 1 x 2 - 100
  EXPECT_EQ(to.row(0)[1], 0);    // 50 x 2 - 100
  EXPECT_EQ(to.row(1)[1], 255);  // 200 x 2 - 100
  EXPECT_EQ(to.row(2)[0], 7);    // below the source's rows: untouched

  // The copy shows the source through the remapped base: index 100 maps to 100.
  Page& src = new_page(pages, 2, 1);
  Page& dst = new_page(pages, 2, 1);
  box_fill(src, {0, 0, 2, 1}, 0xFFFFFF);
  Page& base = new_page(pages, 2, 1, true);
  base.row(0)[0] = 100;
  base.row(0)[1] = 200;
  ASSERT_TRUE(alpha_tabled_copy(src, {0, 0, 2, 1}, dst, nullptr, {0, 0, 2, 1}, base, table));
  EXPECT_EQ(colour_at(dst, 0, 0), 0x9B9B9B);  // 255 x 156 >> 8
  EXPECT_EQ(colour_at(dst, 1, 0), 0);         // 300 clamped to 255 leaves it
  EXPECT_EQ(src.alpha, 0);                    // the source keeps its own alpha page
  // A base smaller than the source rectangle, or a paletted destination, draws nothing.
  EXPECT_FALSE(alpha_tabled_copy(src, {0, 0, 2, 1}, dst, nullptr, {0, 0, 2, 1},
                                 new_page(pages, 1, 1, true), table));
  Page& grey = new_page(pages, 2, 1, true);
  EXPECT_FALSE(alpha_tabled_copy(grey, {0, 0, 2, 1}, grey, nullptr, {0, 0, 2, 1}, base, table));
}

}  // namespace
}  // namespace vostel
