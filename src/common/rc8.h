// RC8 pictures, the paletted format of the games: a 788-byte header (magic, width, height, size
// of the data, 256 palette colours of blue, green, red), then one palette index a pixel,
// compressed with literal runs and back-references into the output already written. Read with
// the same care as RCT pictures: every size is checked before anything is allocated, every step
// of the decompression before it is taken.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/picture_header.h"

namespace vostel {

struct Rc8Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t data_size = 0;
  std::array<uint8_t, 768> palette{};  // blue, green, red for each of the 256 indices
};

// The header of `file`; nullopt (and `error`) when it is not a usable RC8 header: each side at
// most kPictureSideMax, the compressed data inside the file and able to fill the picture.
std::optional<Rc8Header> rc8_read_header(std::span<const uint8_t> file,
                                         PictureError* error = nullptr);

// Decompresses the indices of a picture whose header was read from the same `file` into `out`,
// which holds exactly width x height bytes, rows top to bottom, no padding. On damaged data the
// decoding stops at the fault and the result is false (with `error`): what was decoded before it
// stays in `out`, the rest is left as it was.
bool rc8_decompress_into(const Rc8Header& header, std::span<const uint8_t> file,
                         std::span<uint8_t> out, PictureError* error = nullptr);

struct Rc8Picture {
  Rc8Header header;
  std::vector<uint8_t> indices;  // packed rows of width bytes
};

// Header and pixels in one step; nullopt for any fault.
std::optional<Rc8Picture> rc8_decode(std::span<const uint8_t> file, PictureError* error = nullptr);

}  // namespace vostel
