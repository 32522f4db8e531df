/*
 * Each output cell walks its 4 x 4 source block and reads any pixel outside the picture as no ink
 * (255).
 */
#include "text/glyph_filter.h"

namespace vostel {
namespace {

constexpr int kWeight[4][4] = {{1, 1, 1, 1}, {1, 2, 2, 1}, {1, 2, 2, 1}, {1, 1, 1, 1}};

}  // namespace

void glyph_filter(const InkPicture& big, int32_t advance, int32_t rows, uint8_t* out,
                  size_t stride) {
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* dst = out + static_cast<size_t>(r) * stride;
    for (int32_t c = 0; c < advance; ++c) {
      // Output column c reads from picture column 2 x advance + 4c: with advance 10, c = 3 starts
      // at x0 = 32.
      const int64_t x0 = int64_t{2} * advance + int64_t{4} * c;
      const int64_t y0 = int64_t{4} * r;
      int32_t sum = 0;
      for (int dy = 0; dy < 4; ++dy) {
        const int64_t y = y0 + dy;
        for (int dx = 0; dx < 4; ++dx) {
          const int64_t x = x0 + dx;
          const bool inside = x >= 0 && y >= 0 && x < big.width && y < big.height;
          const int32_t v = inside ? big.row(static_cast<int32_t>(y))[x] : 255;
          sum += v * kWeight[dy][dx];
        }
      }
      // The weights add up to 20, so a block with no ink gives 5100 / 20 = 255.
      dst[c] = static_cast<uint8_t>(sum / 20);
    }
  }
}

}  // namespace vostel
