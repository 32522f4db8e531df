// Glyphs into coverage: the 4 x 4 filter's arithmetic, advances and measuring, the cache serving
// what it stored, the shadow plan, and the real font engine on a Japanese face.
#include "text/glyph_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "text/freetype_rasterizer.h"
#include "text/glyph_filter.h"

namespace vostel {
namespace {

// A font engine whose every character is a solid block: half-width below 0x100, full-width above.
struct BlockRasterizer final : GlyphRasterizer {
  FontRequest request;
  int draws = 0;
  void select(const FontRequest& r) override { request = r; }
  int32_t extent(uint16_t code) override { return code > 0xFF ? 2 * request.width : request.width; }
  void draw(uint16_t code, int32_t x, int32_t y, InkPicture& out) override {
    ++draws;
    const int32_t w = extent(code);
    for (int32_t py = std::max(y, 0); py < std::min(y + request.height, out.height); ++py) {
      for (int32_t px = std::max(x - w / 2, 0); px < std::min(x - w / 2 + w, out.width); ++px) {
        out.row(py)[px] = 0;
      }
    }
  }
};

TEST(GlyphFilterTest, EachValueIsTheWeightedMeanOfItsBlock) {
  // One coverage value (advance 1): its block starts at column 2.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> ink;  // (column, row) of the 4 x 4 block
    uint8_t value;
  };
  std::vector<Case> cases = {{"no ink", {}, 255},
                             {"centre only", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 153},
                             {"one corner", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 191}};
  Case all{"all ink", {}, 0};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) all.ink.push_back({c, r});
  }
  cases.push_back(all);
  for (const Case& c : cases) {
    InkPicture big;
    big.reset(8, 4);
    for (const auto& [x, y] : c.ink) big.row(y)[2 + x] = 0;
    uint8_t out = 0;
    glyph_filter(big, 1, 1, &out, 1);
    EXPECT_EQ(out, c.value) << c.what;
  }
}

struct Rendering {
  BlockRasterizer raster;
  GlyphCache cache;
  TextRender render;
  FontSettings settings = font_settings_default();
  std::vector<uint8_t> pixels;
  CoverageView view;

  Rendering() {
    render.raster = &raster;
    render.cache = &cache;
    glyph_cache_open_empty(cache, settings.face, settings.width, settings.size);
    settings.cache_match = fontcache_matches(cache, settings, 4);
    pixels.assign(200 * 20, 255);
    view = {pixels.data(), 200, 20, 200};
  }
};

TEST(GlyphRenderTest, AdvancesFollowTheFontAndSingleByteCharactersGiveUpOnePixel) {
  Rendering t;
  EXPECT_TRUE(t.settings.cache_match);
  // Size 20, width 10, antialiased: the font is 80 high and 40 wide.
  EXPECT_EQ(font_request(t.settings, 4).height, 80);
  EXPECT_EQ(font_request(t.settings, 4).width, 40);
  FontSettings odd = t.settings;
  odd.size = 21;
  EXPECT_EQ(font_request(odd, 4).width, 42);
  std::vector<int32_t> advances;
  EXPECT_EQ(text_measure(t.render, t.settings, sjis("Aあ"), &advances), 9 + 20);
  EXPECT_EQ(advances, (std::vector<int32_t>{9, 20}));
  EXPECT_EQ(glyph_advance(t.render, t.settings, 'A', /*for_breaking=*/true), 10);
  t.render.antialias = false;
  t.render.selected.reset();
  EXPECT_EQ(glyph_advance(t.render, t.settings, 'A'), 10);
}

TEST(GlyphRenderTest, TheCacheServesWhatItStoredAndOnlyWholeGlyphs) {
  Rendering t;
  glyph_render(t.render, t.settings, 0, 0, sjis("ああ"), t.view);
  // A solid glyph: full ink inside, drawn once, stored once.
  EXPECT_EQ(t.pixels[5 * 200 + 5], 0);
  EXPECT_EQ(t.pixels[5 * 200 + 45], 255);
  EXPECT_EQ(t.raster.draws, 1);
  int32_t advance = 0;
  EXPECT_NE(glyph_cache_find(t.cache, 0xA082, advance), nullptr);
  // Half outside the coverage: drawn, but not stored.
  glyph_render(t.render, t.settings, 195, 0, "A", t.view);
  EXPECT_EQ(glyph_cache_find(t.cache, 'A', advance), nullptr);
  // Justified advances space the glyphs as given.
  std::fill(t.pixels.begin(), t.pixels.end(), 255);
  const std::vector<int32_t> spread{30, 30};
  glyph_render(t.render, t.settings, 0, 0, sjis("ああ"), t.view, &spread);
  EXPECT_EQ(t.pixels[5 * 200 + 25], 255);
  EXPECT_EQ(t.pixels[5 * 200 + 35], 0);
  // Plain glyphs never reach the cache.
  t.render.antialias = false;
  glyph_render(t.render, t.settings, 0, 0, "B", t.view);
  EXPECT_EQ(glyph_cache_find(t.cache, 'B', advance), nullptr);
}

TEST(GlyphRenderTest, OutlinesAreDrawnFirstAndCountInTheChangedRectangle) {
  FontSettings s = font_settings_default();
  s.x = 100;
  s.y = 50;
  s.shadow = 0x01000000;  // an outline in black
  const TextPlan plan = text_plan(s, 40, 20);
  ASSERT_EQ(plan.fills.size(), 5u);
  const int offsets[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(plan.fills[i].x, 100 + offsets[i][0]);
    EXPECT_EQ(plan.fills[i].y, 50 + offsets[i][1]);
    EXPECT_EQ(plan.fills[i].colour, 0);
  }
  EXPECT_EQ(plan.fills[4].colour, 0xFFFFFF);
  EXPECT_EQ(plan.changed_x, 99);
  EXPECT_EQ(plan.changed_y, 49);
  // The grown width (g + 1 = 3) and height (f = 1), and the copy one pixel up-left.
  EXPECT_EQ(plan.changed_w, 40 + 3 + 1);
  EXPECT_EQ(plan.changed_h, 20 + 1 + 1);
  s.shadow = -1;
  EXPECT_EQ(text_plan(s, 40, 20).fills.size(), 1u);
}

TEST(GlyphRenderTest, AJapaneseFaceDrawsInkWithinItsAdvance) {
  FreeTypeRasterizer raster;
  if (raster.face_file(sjis("ＭＳ ゴシック")).empty()) GTEST_SKIP() << "no Japanese face";
  GlyphCache cache;
  TextRender render;
  render.raster = &raster;
  render.cache = &cache;
  const FontSettings s = font_settings_default();
  std::vector<int32_t> advances;
  text_measure(render, s, sjis("漢A"), &advances);
  // A size-20 full-width glyph advances 20.
  ASSERT_EQ(advances.size(), 2u);
  EXPECT_EQ(advances[0], 20);
  EXPECT_GE(advances[1], 8);
  std::vector<uint8_t> pixels(40 * 20, 255);
  CoverageView view{pixels.data(), 40, 20, 40};
  glyph_render(render, s, 0, 0, sjis("漢"), view);
  int inked = 0;
  int soft = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint8_t v = pixels[static_cast<size_t>(y * 40 + x)];
      if (x >= 20) {
        EXPECT_EQ(v, 255) << x << "," << y;
      }
      inked += v < 128;
      soft += v > 0 && v < 255;
    }
  }
  EXPECT_GT(inked, 20);
  EXPECT_GT(soft, 10);  // antialiased edges
}

}  // namespace
}  // namespace vostel
