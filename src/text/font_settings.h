// The font settings record: face, sizes, colours and shadow, destination and text area, as the
// fontout built-ins and the message console keep them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vostel {

// The face field holds 32 bytes with its terminating zero.
inline constexpr size_t kFaceBytes = 32;

struct FontSettings {
  std::string face;  // Shift-JIS, at most 31 bytes, cut at a character boundary
  bool proportional = false;
  bool mincho = false;  // drawn thicker: the face name holds "明朝"
  int32_t size = 20;
  int32_t width = 10;
  int32_t pitch = 25;
  int32_t colour = 0xFFFFFF;
  int32_t shadow = -1;  // colour in bits 0-23, kind in bits 24-30; -1 none
  int32_t speed = 0;
  int32_t reserved = -1;
  int32_t page = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t area_w = 640;
  int32_t area_h = 480;
  int32_t indent = 0;
  bool cache_match = false;
};

// The default record ("ＭＳ ゴシック", size 20, white, no shadow).
FontSettings font_settings_default();

// `fontout_font`: the face (cut to its field), sizes and pitch flag; `mincho` from the face.
void font_settings_set_font(FontSettings& s, std::string_view face, int32_t size, int32_t width,
                            int32_t pitch, bool proportional);

enum class ShadowKind { kNone, kDrop, kOutline, kThickOutline };
ShadowKind shadow_kind(int32_t shadow);
inline int32_t shadow_colour(int32_t shadow) { return shadow & 0xFFFFFF; }

}  // namespace vostel
