// Glyphs into coverage: the advance of each character, the measure of a string, and the
// rendering of a string into a coverage picture (255 no ink .. 0 full ink), antialiased from the
// font drawn four times as large or drawn plainly, served from the glyph cache where it can be.
// What a string then does to a page (its shadow copies and its own colour) is planned here and
// drawn by the engine with the graphic operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/rasterizer.h"

namespace vostel {

// Where glyphs are rendered: rows of coverage values.
struct CoverageView {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;
};

// What text rendering works with: the font engine, the glyph cache, whether antialiasing is on,
// and the picture the oversampled glyphs are drawn on (kept while the font stays).
struct TextRender {
  GlyphRasterizer* raster = nullptr;
  GlyphCache* cache = nullptr;
  bool antialias = true;
  InkPicture work;
  std::optional<FontRequest> selected;
};

// 4 when antialiased, else 1.
inline int32_t text_scale(const TextRender& r) { return r.antialias ? 4 : 1; }

// The font request for the settings: height size x k, width width x k (plus k / 2 for an odd
// size).
FontRequest font_request(const FontSettings& s, int32_t k);
// Makes the settings' font current (only when it differs from the last one).
void text_select_font(TextRender& r, const FontSettings& s);

// Whether the open cache serves these settings (face, 4 x size and 4 x width as rendered now).
bool fontcache_matches(const GlyphCache& cache, const FontSettings& s, int32_t k);

// The advance of one character: from the cache when it serves, else the font's extent
// (antialiased: rounded up from 4x, one less for single-byte codes). `for_breaking` leaves the
// one less out, as line breaking measures.
int32_t glyph_advance(TextRender& r, const FontSettings& s, uint16_t code,
                      bool for_breaking = false);
// The width of the string (the sum of its advances); `advances` gets one per character.
int32_t text_measure(TextRender& r, const FontSettings& s, std::string_view text,
                     std::vector<int32_t>* advances = nullptr);

// Renders the string with its pen starting at (x, y); `advances` (one per character) replaces
// the measured ones when given, so that a justified line keeps its spacing.
void glyph_render(TextRender& r, const FontSettings& s, int32_t x, int32_t y, std::string_view text,
                  CoverageView& coverage, const std::vector<int32_t>* advances = nullptr);

// One fill of the coverage (0, 0, w, h) onto the page at (x, y) in a colour.
struct TextFill {
  int32_t x = 0;
  int32_t y = 0;
  int32_t colour = 0;
};
struct TextPlan {
  std::vector<TextFill> fills;  // the shadow copies first, the text itself last
  // The changed rectangle: the text's own grown by its shadow kind, and every copy's whole.
  int32_t changed_x = 0;
  int32_t changed_y = 0;
  int32_t changed_w = 0;
  int32_t changed_h = 0;
};
// The fills of a string of w x h drawn at the settings' position, with its shadow kind.
TextPlan text_plan(const FontSettings& s, int32_t w, int32_t h);

}  // namespace vostel
