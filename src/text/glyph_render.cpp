/*
 * Each character of a string is either copied from the glyph cache or rendered afresh.
 * text_select_font makes the font current and sizes the shared work picture. render_glyph draws
 * the character there and then either filters it down from 4x or copies it plainly, and put_rows
 * clips the rows into the caller's coverage. Antialiased glyphs that land wholly inside the
 * coverage are then stored in the cache. glyph_advance serves both measuring and rendering, while
 * text_plan works from the settings alone.
 */
#include "text/glyph_render.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "common/sjis.h"
#include "text/glyph_filter.h"

namespace vostel {
namespace {

// A glyph rendered into its own rows: advance values each, size rows.
struct Rendered {
  std::vector<uint8_t> rows;
  int32_t advance = 0;
  int32_t height = 0;
};

Rendered render_glyph(TextRender& r, const FontSettings& s, uint16_t code, int32_t advance) {
  Rendered g;
  g.advance = std::max(advance, 0);
  g.height = std::max(s.size, 0);
  // The rows start as no ink, so any part the work picture does not reach stays blank. A zero
  // advance or size returns empty rows before any font is selected.
  g.rows.assign(static_cast<size_t>(g.advance) * static_cast<size_t>(g.height), 255);
  if (g.advance == 0 || g.height == 0) return g;
  text_select_font(r, s);
  // The work picture outlives each call and only text_select_font resizes it, so the previous
  // glyph's ink is cleared here.
  r.work.clear();
  if (r.antialias) {
    const int32_t cx = 4 * advance;
    r.raster->draw(code, cx + 1, 1, r.work);
    if (s.mincho) {
      // Mincho adds three more copies, each shifted by two 4x pixels across, down, or both.
      r.raster->draw(code, cx - 1, 1, r.work);
      r.raster->draw(code, cx + 1, -1, r.work);
      r.raster->draw(code, cx - 1, -1, r.work);
    }
    glyph_filter(r.work, g.advance, g.height, g.rows.data(), static_cast<size_t>(g.advance));
    return g;
  }
  r.raster->draw(code, advance, 0, r.work);
  // In the plain path, mincho adds a second copy one pixel to the right.
  if (s.mincho) r.raster->draw(code, advance + 1, 0, r.work);
  // The copy window starts at half the advance: with advance 12, rows read work columns 6 to 17.
  const int32_t from = advance / 2;
  for (int32_t y = 0; y < g.height && y < r.work.height; ++y) {
    for (int32_t c = 0; c < g.advance; ++c) {
      const int32_t x = from + c;
      if (x >= 0 && x < r.work.width)
        g.rows[static_cast<size_t>(y * g.advance + c)] = r.work.row(y)[x];
    }
  }
  return g;
}

// Copies a glyph row: up to 32 bytes with two fixed-size moves that may overlap, which costs far
// less than a call of the general copy for each row; longer rows take that call.
inline void copy_row(uint8_t* dst, const uint8_t* src, size_t n) {
  // For n = 20 the two 16-byte moves cover bytes 0..15 and 4..19. The shared bytes are written
  // twice with the same values.
  if (n > 32) {
    std::memcpy(dst, src, n);
  } else if (n >= 16) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else {
    if (n > 0) dst[0] = src[0];
    if (n > 1) dst[1] = src[1];
    if (n > 2) dst[2] = src[2];
  }
}

// Copies rows of a glyph into the coverage at (x, y), leaving out what falls outside.
void put_rows(CoverageView& cov, int32_t x, int32_t y, const uint8_t* rows, int32_t advance,
              int32_t height) {
  // The rows are clipped to the coverage. With x = -3, advance 10 and width 100: c0 = 3 and c1 =
  // 10, so 7 columns go to coverage column 0.
  const int32_t c0 = std::max(0, -x);
  const int32_t c1 = std::min(advance, cov.width - x);
  const int32_t r0 = std::max(0, -y);
  const int32_t r1 = std::min(height, cov.height - y);
  if (c0 >= c1 || r0 >= r1) return;
  const auto n = static_cast<size_t>(c1 - c0);
  uint8_t* dst = cov.bits + static_cast<size_t>(y + r0) * cov.stride + static_cast<size_t>(x + c0);
  const uint8_t* src =
      rows + static_cast<size_t>(r0) * static_cast<size_t>(advance) + static_cast<size_t>(c0);
  const auto step = static_cast<size_t>(advance);
  if (n >= 16 && n <= 32) {
    // The common case, glyphs of 16 to 32 pixels: two moves a row, chosen once.
    for (int32_t r = r0; r < r1; ++r, dst += cov.stride, src += step) {
      std::memcpy(dst, src, 16);
      std::memcpy(dst + n - 16, src + n - 16, 16);
    }
    return;
  }
  for (int32_t r = r0; r < r1; ++r, dst += cov.stride, src += step) copy_row(dst, src, n);
}

// The sums are taken in 64 bits, so a pen far to the right cannot wrap round and look inside.
bool wholly_inside(const CoverageView& cov, int64_t x, int64_t y, int64_t w, int64_t h) {
  return x >= 0 && y >= 0 && x + w <= cov.width && y + h <= cov.height;
}

}  // namespace

FontRequest font_request(const FontSettings& s, int32_t k) {
  FontRequest q;
  q.face = s.face;
  // Height and width are clamped to 0..4096. Example: size 25, width 12, k = 4 gives height 100
  // and width 48 + 2 = 50.
  q.height = static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.size} * k, 0, 4096));
  const int64_t width = int64_t{s.width} * k + (s.size % 2 != 0 ? k / 2 : 0);
  q.width = static_cast<int32_t>(std::clamp<int64_t>(width, 0, 4096));
  q.proportional = s.proportional;
  return q;
}

void text_select_font(TextRender& r, const FontSettings& s) {
  const FontRequest q = font_request(s, text_scale(r));
  // An unchanged request costs nothing. Only a new one resizes the work picture, to 4 x width by
  // height, at least 1 x 1.
  if (r.selected && *r.selected == q) return;
  r.raster->select(q);
  r.selected = q;
  r.work.reset(std::max(4 * q.width, 1), std::max(q.height, 1));
}

bool fontcache_matches(const GlyphCache& cache, const FontSettings& s, int32_t k) {
  // The products are compared in 64 bits, so a size times k that overflows cannot match by
  // wrapping.
  return cache.open && int64_t{cache.cache_h} == int64_t{s.size} * k &&
         int64_t{cache.cache_w} == int64_t{s.width} * k && cache.face == s.face;
}

int32_t glyph_advance(TextRender& r, const FontSettings& s, uint16_t code, bool for_breaking) {
  int32_t cached = 0;
  // A cached advance is returned just as it was stored.
  if (s.cache_match && glyph_cache_find(*r.cache, code, cached)) return cached;
  text_select_font(r, s);
  const int32_t cx = std::max(r.raster->extent(code), 0);
  if (!r.antialias) return cx;
  // The 4x extent is rounded up: an extent of 37 gives 10, and a code of 256 or below gets 9
  // unless `for_breaking` is set.
  const int32_t advance = (cx + 3) / 4;
  return for_breaking || code > 256 ? advance : std::max(advance - 1, 0);
}

int32_t text_measure(TextRender& r, const FontSettings& s, std::string_view text,
                     std::vector<int32_t>* advances) {
  const std::string_view t = sjis_c_text(text);
  if (advances) advances->clear();
  int64_t width = 0;
  // sjis_code_at sets n to the byte length of the character, so i always moves on to the next one.
  for (size_t i = 0; i < t.size();) {
    size_t n = 0;
    const int32_t a = glyph_advance(r, s, sjis_code_at(t, i, n));
    if (advances) advances->push_back(a);
    width += a;
    i += n;
  }
  // The sum is kept in 64 bits and capped at INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

void glyph_render(TextRender& r, const FontSettings& s, int32_t x, int32_t y, std::string_view text,
                  CoverageView& coverage, const std::vector<int32_t>* advances) {
  const std::string_view t = sjis_c_text(text);
  // Plain glyphs are never cached: the cache holds antialiased coverage only.
  const bool cached = s.cache_match && r.antialias;
  int64_t pen = x;
  size_t k = 0;
  for (size_t i = 0; i < t.size(); ++k) {
    size_t n = 0;
    const uint16_t code = sjis_code_at(t, i, n);
    i += n;
    int32_t advance = 0;
    const uint8_t* rows = cached ? glyph_cache_find(*r.cache, code, advance) : nullptr;
    const int32_t height = s.size;
    // A cached glyph is used only when it lies wholly inside the coverage. Otherwise it is
    // rendered again, and `rows` stays non-null, so it is not stored a second time.
    if (rows && wholly_inside(coverage, pen, y, advance, height)) {
      put_rows(coverage, static_cast<int32_t>(pen), y, rows, advance, height);
    } else {
      advance = glyph_advance(r, s, code);
      const Rendered g = render_glyph(r, s, code, advance);
      // A pen outside the 32-bit range draws nothing but still advances.
      if (pen > INT32_MIN && pen < INT32_MAX) {
        put_rows(coverage, static_cast<int32_t>(pen), y, g.rows.data(), g.advance, g.height);
      }
      // Only glyphs rendered wholly inside the coverage go into the cache.
      if (cached && !rows && wholly_inside(coverage, pen, y, g.advance, g.height)) {
        glyph_cache_store(*r.cache, code, g.advance, g.rows.data(), static_cast<size_t>(g.advance));
      }
    }
    // k counts characters, not bytes. Past the end of a given list, the glyph's own advance is
    // used.
    const int32_t step = advances && k < advances->size() ? (*advances)[k] : advance;
    pen += step;
  }
}

TextPlan text_plan(const FontSettings& s, int32_t w, int32_t h) {
  TextPlan plan;
  // Offsets scale with size, at least 1: size 24 gives g = 2 and f = 1.
  const int32_t g = std::max(s.size / 9, 1);
  const int32_t f = std::max(s.size / 18, 1);
  const int32_t shade = shadow_colour(s.shadow);
  int64_t grow_w = 0;
  int64_t grow_h = 0;
  auto at = [&](int32_t dx, int32_t dy) { plan.fills.push_back({s.x + dx, s.y + dy, shade}); };
  switch (shadow_kind(s.shadow)) {
    case ShadowKind::kDrop:
      // A drop shadow is one copy at (g, f); size 24 grows the rectangle by 3 across and 1 down.
      at(g, f);
      grow_w = g + 1;
      grow_h = f;
      break;
    case ShadowKind::kOutline:
    case ShadowKind::kThickOutline:
      at(f, f);
      at(-f, f);
      at(f, -f);
      at(-f, -f);
      grow_w = g + 1;
      grow_h = f;
      if (shadow_kind(s.shadow) == ShadowKind::kThickOutline) {
        // A thick outline adds two copies right and below of the four diagonal ones.
        at(2 * f, 2 * f);
        at(2 * f, f);
        grow_w = 2 * int64_t{g} + 1;
        grow_h = 2 * int64_t{f};
      }
      break;
    case ShadowKind::kNone:
      break;
  }
  plan.fills.push_back({s.x, s.y, s.colour});
  // The outline reaches left of and above the text too: the changed rectangle takes it in.
  int64_t x0 = s.x;
  int64_t y0 = s.y;
  int64_t x1 = int64_t{s.x} + w + grow_w;
  int64_t y1 = int64_t{s.y} + h + grow_h;
  // For an outline at x = 100 with f = 1, the copy at x = 99 pulls x0 back to 99.
  for (const TextFill& fill : plan.fills) {
    x0 = std::min<int64_t>(x0, fill.x);
    y0 = std::min<int64_t>(y0, fill.y);
    x1 = std::max<int64_t>(x1, int64_t{fill.x} + w);
    y1 = std::max<int64_t>(y1, int64_t{fill.y} + h);
  }
  // The rectangle is computed in 64 bits and clamped into int32 only at the end.
  auto narrow = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  plan.changed_x = narrow(x0);
  plan.changed_y = narrow(y0);
  plan.changed_w = narrow(x1 - x0);
  plan.changed_h = narrow(y1 - y0);
  return plan;
}

}  // namespace vostel
