/*
 * Builds font settings records, sets their face and sizes, and reads the shadow word. The face is
 * stored cut at a Shift-JIS character boundary, and the thicker mincho drawing is decided by
 * searching that stored name character by character.
 */
#include "text/font_settings.h"

#include "common/encoding.h"
#include "common/sjis.h"

namespace vostel {
namespace {

// Whether the name holds the word, matched by character so that no second byte starts a match.
bool holds(std::string_view text, std::string_view word) {
  // Stepping by character length means a trailing byte of a double-byte character never starts a
  // comparison.
  for (size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
    if (text.substr(i, word.size()) == word) return true;
  }
  return false;
}

}  // namespace

FontSettings font_settings_default() {
  FontSettings s;
  s.face = sjis("ＭＳ ゴシック");
  return s;
}

void font_settings_set_font(FontSettings& s, std::string_view face, int32_t size, int32_t width,
                            int32_t pitch, bool proportional) {
  // Cut to 31 bytes, leaving room in the 32-byte field for the zero.
  s.face = std::string(sjis_cut(face, kFaceBytes - 1));
  s.mincho = holds(s.face, sjis("明朝"));
  s.size = size;
  s.width = width;
  s.pitch = pitch;
  s.proportional = proportional;
}

ShadowKind shadow_kind(int32_t shadow) {
  if (shadow == -1) return ShadowKind::kNone;
  // Bit 31 is masked off: 0x01FF0000 gives kind 1, an outline. -1 would also reach kNone through
  // the default branch.
  switch ((shadow >> 24) & 0x7F) {
    case 0:
      return ShadowKind::kDrop;
    case 1:
      return ShadowKind::kOutline;
    case 2:
      return ShadowKind::kThickOutline;
    default:
      return ShadowKind::kNone;
  }
}

}  // namespace vostel
