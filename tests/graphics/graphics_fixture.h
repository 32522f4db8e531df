// Small pages for the tests of the graphic operations: made in a table of their own, filled with
// known or seeded colours, compared byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "graphics/page.h"
#include "graphics/pixels.h"

namespace vostel::test {

inline Page& new_page(Pages& pages, int32_t w, int32_t h, bool paletted = false) {
  const int32_t handle = page_create_blank(pages, w, h, paletted, false);
  EXPECT_NE(handle, 0);
  return *page_find(pages, handle);
}

// The page with an alpha page of its size.
inline Page& new_page_with_alpha(Pages& pages, int32_t w, int32_t h, bool paletted = false) {
  Page& page = new_page(pages, w, h, paletted);
  page.alpha = new_page(pages, w, h, true).handle;
  return page;
}

inline void fill_random(Page& page, uint32_t seed) {
  std::mt19937 random(seed);
  for (size_t i = 0; i < page.byte_size(); ++i) page.bits[i] = static_cast<uint8_t>(random());
}

inline void copy_pixels(const Page& from, Page& to) {
  ASSERT_EQ(from.byte_size(), to.byte_size());
  std::memcpy(to.bits.get(), from.bits.get(), from.byte_size());
  to.palette = from.palette;
}

inline bool same_pixels(const Page& a, const Page& b) {
  return a.byte_size() == b.byte_size() &&
         std::memcmp(a.bits.get(), b.bits.get(), a.byte_size()) == 0;
}

inline int32_t colour_at(const Page& page, int32_t x, int32_t y) {
  return pixel_get(page, x, y).value_or(-1);
}

// One character a pixel, for pictures written as rows of text: the colour of label c is
// rgb(c, c, c) on a full-colour page, index c on a paletted one; '.' is 0.
inline void paint(Page& page, std::initializer_list<std::string> rows) {
  int32_t y = 0;
  for (const std::string& row : rows) {
    for (int32_t x = 0; x < static_cast<int32_t>(row.size()); ++x) {
      const int32_t c = row[static_cast<size_t>(x)] == '.' ? 0 : row[static_cast<size_t>(x)];
      pixel_set(page, x, y, rgb_value(c, c, c));
    }
    ++y;
  }
}

// The page read back as rows of labels (the blue channel, or the index, as a character).
inline std::string picture(const Page& page) {
  std::string out;
  for (int32_t y = 0; y < page.height; ++y) {
    for (int32_t x = 0; x < page.width; ++x) {
      const uint8_t v = page.paletted ? page.row(y)[x] : page.row(y)[x * 3];
      out += v == 0 ? '.' : static_cast<char>(v);
    }
    out += '\n';
  }
  return out;
}

}  // namespace vostel::test
