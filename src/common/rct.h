// RCT pictures, the full-colour format of the games and of the removal program's dialog picture:
// a 20-byte header (magic, width, height, size of the data), for a difference picture the name of
// its base picture, then pixel data compressed with literal runs and back-references into the
// output already written. Every byte of the file is read through bounds checks, and what a damaged
// or hostile file asks for (a huge size, a reference before the start, a run past the end) is
// refused as an error instead of being followed.
//
// The header and the decompression are apart so that the picture loader can decompress straight
// into a page and apply a difference picture over its base; rct_decode is the whole of a plain
// picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/picture_header.h"

namespace vostel {

inline constexpr size_t kRctHeaderSize = kPictureHeaderPrefix;
inline constexpr uint64_t kRctMaxPixels = kPictureMaxPixels;
// The longest base picture name a difference picture may carry, without its terminating zero.
inline constexpr size_t kRctBaseNameMax = 259;

using RctError = PictureError;
inline const char* rct_error_text(RctError error) { return picture_error_text(error); }

enum class RctKind { kPlain, kDifference };

struct RctHeader {
  RctKind kind = RctKind::kPlain;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t data_size = 0;
  std::string base_name;   // difference pictures: the base's file name (Shift-JIS)
  size_t data_offset = 0;  // where the compressed data begin in the file
};

// The header of `file`; nullopt (and `error`) when it is not a usable RCT header. The size checks
// happen here, so a header that passes can be decompressed without a huge allocation: each side
// at most kPictureSideMax, the compressed data inside the file and able to fill the picture.
std::optional<RctHeader> rct_read_header(std::span<const uint8_t> file, RctError* error = nullptr);

// Decompresses the pixels of a picture whose header was read from the same `file` into `out`,
// which holds exactly 3 x width x height bytes: blue, green, red, rows top to bottom, no padding.
// On damaged data the decoding stops at the fault and the result is false (with `error`): what
// was decoded before it stays in `out`, the rest is left as it was.
bool rct_decompress_into(const RctHeader& header, std::span<const uint8_t> file,
                         std::span<uint8_t> out, RctError* error = nullptr);

// The same into a vector made to size (zeros where nothing was decoded).
bool rct_decompress(const RctHeader& header, std::span<const uint8_t> file,
                    std::vector<uint8_t>& bgr, RctError* error = nullptr);

struct RctPicture {
  RctHeader header;
  std::vector<uint8_t> bgr;  // packed rows of 3 * width bytes
};

// Header and pixels in one step; nullopt for any fault. A difference picture decodes to its own
// pixels; putting the base under its pure red ones is the caller's part.
std::optional<RctPicture> rct_decode(std::span<const uint8_t> file, RctError* error = nullptr);

}  // namespace vostel
