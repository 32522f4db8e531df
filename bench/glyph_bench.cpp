// Glyphs of size 20 in the engine's gothic face, rendered cold (drawn at 4x by FreeType as a
// two-level picture and filtered) and served from the glyph cache, beside FreeType's own
// antialiased rendering of the same glyphs at 1x and memcpy of the coverage rows the cache
// copies; and a 40-character line with an outline drawn into a page, cold and cached.
//
//   Glyph_Cold, Glyph_Cached            items = glyphs
//   Glyph_Yardstick_FreeType            FT_LOAD_RENDER of the same characters at 20 pixels
//   Glyph_Yardstick_MemcpyRows          memcpy of 20 rows of 20 bytes per glyph
//   Glyph_OutlinedLine/0 (cold), /1 (cached)
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "graphics/copy_ops.h"
#include "graphics/scratch.h"
#include "text/freetype_rasterizer.h"
#include "text/glyph_render.h"

namespace vostel::bench {
namespace {

// 40 different characters: kana, kanji and punctuation as a line of dialogue has them.
const std::string& line() {
  static const std::string text =
      sjis("今日はいい天気ですね。少し散歩に出かけませんか？　駅前の公園まで歩いて、帰りに喫茶店");
  return text;
}

struct Setup {
  FreeTypeRasterizer raster;
  GlyphCache cache;
  TextRender render;
  FontSettings settings = font_settings_default();
  std::vector<uint8_t> pixels = std::vector<uint8_t>(1280 * 20, 255);
  CoverageView view{pixels.data(), 1280, 20, 1280};

  explicit Setup(bool cached) {
    render.raster = &raster;
    render.cache = &cache;
    if (cached) {
      glyph_cache_open_empty(cache, settings.face, settings.width, settings.size);
      settings.cache_match = true;
      glyph_render(render, settings, 0, 0, line(), view);  // fills the cache
    }
  }
};

void BM_Glyph_Cold(benchmark::State& state) {
  Setup s(false);
  for (auto _ : state) {
    glyph_render(s.render, s.settings, 0, 0, line(), s.view);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_Glyph_Cold);

void BM_Glyph_Cached(benchmark::State& state) {
  Setup s(true);
  for (auto _ : state) {
    glyph_render(s.render, s.settings, 0, 0, line(), s.view);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_Glyph_Cached);

void BM_Glyph_Yardstick_FreeType(benchmark::State& state) {
  FreeTypeRasterizer raster;
  const std::string file = raster.face_file(sjis("ＭＳ ゴシック"));
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (file.empty() || FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no Japanese face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 20, 20);
  std::vector<uint32_t> unicode;
  const std::string utf8 = cp932_to_utf8_lossy(line());
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    uint32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    unicode.push_back(cp);
    i += static_cast<size_t>(len);
  }
  for (auto _ : state) {
    for (const uint32_t cp : unicode) {
      FT_Load_Char(face, cp, FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * unicode.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_Glyph_Yardstick_FreeType);

void BM_Glyph_Yardstick_MemcpyRows(benchmark::State& state) {
  std::vector<uint8_t> from(40 * 20 * 20, 7);
  std::vector<uint8_t> to(1280 * 20);
  for (auto _ : state) {
    for (size_t g = 0; g < 40; ++g) {
      for (size_t r = 0; r < 20; ++r) {
        std::memcpy(to.data() + r * 1280 + g * 20, from.data() + (g * 20 + r) * 20, 20);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_Glyph_Yardstick_MemcpyRows);

// The line with a black outline and white text, drawn into a 1280 x 40 page as the fontout
// built-in draws it.
void BM_Glyph_OutlinedLine(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  s.settings.shadow = 0x01000000;
  s.settings.x = 10;
  s.settings.y = 10;
  std::optional<Page> page = page_scratch(1280, 40, false);
  std::optional<Page> coverage = page_scratch(1280, 20, true);
  for (auto _ : state) {
    std::memset(coverage->bits.get(), 255, coverage->byte_size());
    CoverageView view{coverage->bits.get(), 1280, 20, static_cast<size_t>(coverage->stride)};
    std::vector<int32_t> advances;
    const int32_t w = text_measure(s.render, s.settings, line(), &advances);
    glyph_render(s.render, s.settings, 0, 0, line(), view, &advances);
    for (const TextFill& fill : text_plan(s.settings, w, 20).fills) {
      fill_through_alpha(*coverage, {0, 0, w, 20}, *page, nullptr, {fill.x, fill.y, w, 20},
                         fill.colour);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_Glyph_OutlinedLine)->Arg(0)->Arg(1);

}  // namespace
}  // namespace vostel::bench
