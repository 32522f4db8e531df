// PNG pictures, read through libpng's row interface with the engine's own colour rules: 8-bit
// grey, RGB, palette, grey with alpha and RGBA, plain or Adam7 interlaced, with or without a
// tRNS chunk. The result is a full-colour picture and, when the file carries transparency, the
// transparency of every pixel in the engine's sense (0 opaque, 255 fully transparent).
//
// Everything else (other bit depths, a damaged stream, a size beyond the pictures' limits) is
// refused whole: a PNG yields its picture or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vostel {

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bgr;    // packed rows of 3 x width bytes: blue, green, red
  bool has_alpha = false;      // an alpha channel or a tRNS chunk
  std::vector<uint8_t> alpha;  // with has_alpha: packed rows of width transparencies
};

// The picture in `file`; nullopt and the reason (English, for the debug log) otherwise.
std::optional<PngPicture> png_decode(std::span<const uint8_t> file, std::string* why = nullptr);

}  // namespace vostel
