/*
 * Reads and writes single pixels and fills rectangles, clipping to the page before any memory is
 * touched. A full-colour pixel is three bytes: blue, green, red. A paletted pixel is one index
 * byte, read back through its four-byte palette entry.
 */
#include "graphics/pixels.h"

#include <cstring>

namespace vostel {
namespace {

void put_colour(uint8_t* p, int32_t colour) {
  // Example: 0x00336699 is stored as the bytes 0x33, 0x66, 0x99.
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
}

}  // namespace

std::optional<int32_t> pixel_get(const Page& page, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return std::nullopt;
  const uint8_t* p = page.paletted ? &page.palette[static_cast<size_t>(page.row(y)[x]) * 4]
                                   : page.row(y) + static_cast<size_t>(x) * 3;
  return rgb_value(p[2], p[1], p[0]);
}

std::optional<PageRect> pixel_set(Page& page, int32_t x, int32_t y, int32_t colour) {
  PageRect r{x, y, 1, 1};
  if (clip_rect(page, r)) return std::nullopt;
  if (page.paletted) {
    page.row(y)[x] = static_cast<uint8_t>(colour);
  } else {
    put_colour(page.row(y) + static_cast<size_t>(x) * 3, colour);
  }
  return r;
}

std::optional<PageRect> box_fill(Page& page, PageRect r, int32_t colour) {
  if (clip_rect(page, r)) return std::nullopt;
  if (page.paletted) {
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      // A paletted fill sets each row's index bytes in one call; only the colour's low byte is
      // kept.
      std::memset(page.row(y) + r.x, static_cast<uint8_t>(colour), static_cast<size_t>(r.w));
    }
    return r;
  }
  // The first row pixel by pixel, the others copied from it.
  uint8_t* first = page.row(r.y) + static_cast<size_t>(r.x) * 3;
  for (int32_t x = 0; x < r.w; ++x) put_colour(first + static_cast<size_t>(x) * 3, colour);
  for (int32_t y = r.y + 1; y < r.y + r.h; ++y) {
    std::memcpy(page.row(y) + static_cast<size_t>(r.x) * 3, first, static_cast<size_t>(r.w) * 3);
  }
  return r;
}

}  // namespace vostel
