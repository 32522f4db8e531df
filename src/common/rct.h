// RCT pictures, the full-colour format of the games and of the removal program's dialog picture:
// a 20-byte header (magic, width, height, size of the data), for a difference picture the name of
// its base picture, then pixel data compressed with literal runs and back-references into the
// output already written. Every byte of the file is read through bounds checks, and what a damaged
// or hostile file asks for (a huge size, a reference before the start, a run past the end) is
// refused as an error instead of being followed.
//
// The header and the decompression are apart so that the picture loader can apply a difference
// picture over its base; rct_decode is the whole of a plain picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vostel {

inline constexpr size_t kRctHeaderSize = 20;
// Larger pictures are refused before anything is allocated for them: far beyond any screen the
// games were made for, small enough that a hostile header cannot exhaust the memory.
inline constexpr uint64_t kRctMaxPixels = uint64_t{1} << 26;
// The longest base picture name a difference picture may carry, without its terminating zero.
inline constexpr size_t kRctBaseNameMax = 259;

enum class RctKind { kPlain, kDifference };

enum class RctError {
  kNone,
  kTruncated,  // shorter than its header or its compressed data
  kNotRct,     // the magic is not that of an RCT picture
  kEmpty,      // a width or height of 0
  kTooLarge,   // more pixels than kRctMaxPixels, or than the data can hold
  kBadData,    // the compressed data reach outside the picture or end too early
};

// A short English description, for logs and tool output.
const char* rct_error_text(RctError error);

struct RctHeader {
  RctKind kind = RctKind::kPlain;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t data_size = 0;
  std::string base_name;   // difference pictures: the base's file name (Shift-JIS)
  size_t data_offset = 0;  // where the compressed data begin in the file
};

// The header of `file`; nullopt (and `error`) when it is not a usable RCT header. The size checks
// happen here, so a header that passes can be decompressed without a huge allocation.
std::optional<RctHeader> rct_read_header(std::span<const uint8_t> file, RctError* error = nullptr);

// The pixels of a picture whose header was read from the same `file`: width x height pixels of
// blue, green, red, rows top to bottom, no padding. False (and `error`) when the data are damaged;
// `bgr` then holds nothing of use.
bool rct_decompress(const RctHeader& header, std::span<const uint8_t> file,
                    std::vector<uint8_t>& bgr, RctError* error = nullptr);

struct RctPicture {
  RctHeader header;
  std::vector<uint8_t> bgr;  // packed rows of 3 * width bytes
};

// Header and pixels in one step. A difference picture decodes to its own pixels; putting the base
// under its pure red ones is the caller's part.
std::optional<RctPicture> rct_decode(std::span<const uint8_t> file, RctError* error = nullptr);

}  // namespace vostel
