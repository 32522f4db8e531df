// What the engine's own picture formats share: their magics, the limits every reader holds a
// header to, the reasons a picture is refused, and the header prefix (magic, width, height, size
// of the compressed data) that tells an RCT picture from an RC8 one and gives its size without
// reading the rest of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace vostel {

// "霧笛" in Shift-JIS, then the kind; all eight bytes are compared.
inline constexpr std::array<uint8_t, 8> kRctPlainMagic = {0x96, 0xB6, 0x93, 0x4A,
                                                          'T',  'C',  '0',  '0'};
inline constexpr std::array<uint8_t, 8> kRctDifferenceMagic = {0x96, 0xB6, 0x93, 0x4A,
                                                               'T',  'C',  '0',  '1'};
inline constexpr std::array<uint8_t, 8> kRc8Magic = {0x96, 0xB6, 0x93, 0x4A, '8', '_', '0', '0'};

// The prefix every format starts with, and the whole RC8 header (prefix and palette).
inline constexpr size_t kPictureHeaderPrefix = 20;
inline constexpr size_t kRc8HeaderSize = 788;

// No side of a picture is longer: the pages of the engine are addressed with signed 16-bit
// coordinates in many places, and a larger side only comes from a damaged or hostile header.
inline constexpr uint32_t kPictureSideMax = 32767;
// Larger pictures are refused before anything is allocated for them: far beyond any screen the
// games were made for, small enough that a hostile header cannot exhaust the memory.
inline constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 26;

enum class PictureError {
  kNone,
  kTruncated,   // shorter than its header or its compressed data
  kWrongMagic,  // the magic is not that of the format asked for
  kEmpty,       // a width or height of 0
  kTooLarge,    // a side above kPictureSideMax, more pixels than kPictureMaxPixels, or than the
                // data can hold
  kBadName,     // a difference picture's base name is empty, too long or not zero-terminated
  kBadData,     // the compressed data reach outside the picture or end too early
};

// A short English description, for logs and tool output.
const char* picture_error_text(PictureError error);

enum class PictureFormat { kRctPlain, kRctDifference, kRc8 };

struct PictureHeader {
  PictureFormat format = PictureFormat::kRctPlain;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t data_size = 0;
};

// The format and size given by the first bytes of a file (at least kPictureHeaderPrefix of
// them); nullopt (and `error`) for another magic, a prefix cut short, or a side outside
// 1 ... kPictureSideMax.
std::optional<PictureHeader> picture_header_read(std::span<const uint8_t> head,
                                                 PictureError* error = nullptr);

// The checks of a picture's size that every format makes: each side in 1 ... kPictureSideMax,
// at most kPictureMaxPixels in all. kNone when the size is acceptable.
PictureError picture_size_check(uint32_t width, uint32_t height);

// Copies `n` bytes to out[i ...] from `back` bytes before i, as a byte-by-byte copy would: when
// the reference is closer than the run, the bytes just written repeat. The caller has checked
// that 0 < back <= i and that the run ends inside `out`.
inline void copy_back_reference(uint8_t* out, size_t i, size_t back, size_t n) {
  // The bytes from the reference up to the output position repeat with period `back`, so a
  // block as long as that stretch is a correct copy that never overlaps its source; the stretch
  // doubles with every block, and a long run of a short pattern takes a few block moves.
  const size_t from = i - back;
  while (n > 0) {
    const size_t span = i - from;
    const size_t chunk = n < span ? n : span;
    std::memcpy(out + i, out + from, chunk);
    i += chunk;
    n -= chunk;
  }
}

}  // namespace vostel
