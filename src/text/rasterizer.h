// What text drawing asks of a font engine: a font of a face at a pixel height and width, the
// extent of one character, and the character drawn in ink (0) on a picture of no ink (255) as
// a two-level picture, centred on a point. The engine's text is drawn from these alone; the
// FreeType one (freetype_rasterizer.h) serves the game, tests may give their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"

namespace vostel {

struct FontRequest {
  std::string face;    // Shift-JIS, as the game names it
  int32_t height = 0;  // pixels
  int32_t width = 0;   // average character width in pixels
  bool proportional = false;

  bool operator==(const FontRequest&) const = default;
};

// A one-byte-per-pixel picture the glyphs are drawn on: 255 no ink, 0 ink.
struct InkPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> px;

  void reset(int32_t w, int32_t h) {
    width = w;
    height = h;
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
  }
  void clear() { px.assign(px.size(), 255); }
  uint8_t* row(int32_t y) {
    return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
  const uint8_t* row(int32_t y) const {
    return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
};

class GlyphRasterizer {
 public:
  virtual ~GlyphRasterizer() = default;
  // Makes the font the next calls use.
  virtual void select(const FontRequest& request) = 0;
  // The width the character takes (its advance), in pixels of the selected font.
  virtual int32_t extent(uint16_t code) = 0;
  // Draws the character with its advance box centred on x and its cell's top at y; what falls
  // outside the picture is left out.
  virtual void draw(uint16_t code, int32_t x, int32_t y, InkPicture& out) = 0;
};

// The 16-bit code of the character at `i` of Shift-JIS text (its byte, or second x 256 + first
// for a double-byte character) and its length.
inline uint16_t sjis_code_at(std::string_view text, size_t i, size_t& length) {
  const auto first = static_cast<uint8_t>(text[i]);
  length = sjis_char_len(text, i);
  if (length == 1) return first;
  return static_cast<uint16_t>(static_cast<uint8_t>(text[i + 1]) * 256 + first);
}

}  // namespace vostel
