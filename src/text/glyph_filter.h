// Antialiasing: each coverage value of a glyph is the weighted mean of a 4 x 4 block of its
// picture drawn four times as large, the four centre pixels counting twice (sum / 20, rounded
// down), so that a glyph drawn at 4x becomes soft-edged coverage at 1x.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/rasterizer.h"

namespace vostel {

// Writes `rows` rows of `advance` coverage values, rows `stride` bytes apart, from the picture
// drawn at 4x whose glyph box starts at column 2 x advance; blocks reaching outside the picture
// read no ink there.
void glyph_filter(const InkPicture& big, int32_t advance, int32_t rows, uint8_t* out,
                  size_t stride);

}  // namespace vostel
