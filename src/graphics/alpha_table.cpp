/*
 * Builds a 256-entry transparency table from script values and applies it byte for byte to
 * paletted pages. The result goes either into another page or, for a copy, into a scratch page
 * that is used as the source's alpha.
 */
#include "graphics/alpha_table.h"

#include <algorithm>
#include <optional>

#include "graphics/copy_ops.h"
#include "graphics/scratch.h"

namespace vostel {

AlphaTable alpha_table_from(std::span<const int32_t> values) {
  // Value-initialised, so entries past the end of `values` stay 0: five values leave the last 251
  // entries at 0. A value of -5 clamps to 0 and 300 clamps to 255.
  AlphaTable table{};
  for (size_t i = 0; i < table.size() && i < values.size(); ++i) {
    table[i] = static_cast<uint8_t>(std::clamp(values[i], 0, 255));
  }
  return table;
}

void alpha_table_apply(const Page& src, Page& dst, const AlphaTable& table) {
  if (!src.paletted || !dst.paletted) return;
  const int32_t w = std::min(src.width, dst.width);
  const int32_t h = std::min(src.height, dst.height);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = src.row(y);
    uint8_t* out = dst.row(y);
    for (int32_t x = 0; x < w; ++x) out[x] = table[in[x]];
  }
}

bool alpha_tabled_copy(const Page& src, PageRect s, Page& dst, Page* dst_alpha, PageRect d,
                       const Page& base, const AlphaTable& table) {
  if (!base.paletted || !rect_on_page(base, s)) return false;
  // Only the rectangle the copy reads is remapped; the rest of the stand-in is never looked at.
  std::optional<Page> remapped = page_scratch(base.width, base.height, true);
  if (!remapped) return false;
  for (int32_t y = s.y; y < s.y + s.h; ++y) {
    const uint8_t* in = base.row(y);
    uint8_t* out = remapped->row(y);
    for (int32_t x = s.x; x < s.x + s.w; ++x) out[x] = table[in[x]];
  }
  return copy_rect_alpha(src, *remapped, s, dst, dst_alpha, d, 0);
}

}  // namespace vostel
