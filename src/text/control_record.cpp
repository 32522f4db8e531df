/*
 * Writes and reads the fixed-width control records. record_make puts the letter first, then each
 * value as "0x" and eight lowercase hexadecimal digits. record_value reads field k back by its
 * position, and the font and voice readers take the text that follows the fields.
 */
#include "text/control_record.h"

#include "common/strformat.h"

namespace vostel {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 + 4 × 10: the letter plus four ten-character fields.
constexpr size_t kFontFaceAt = 41;  // after "f" and four fields

}  // namespace

int32_t record_value(std::string_view record, int k) {
  if (k < 1 || k > 6) return 0;
  // Field k's digits start just past its "0x": k = 1 at character 3, k = 2 at 13, k = 6 at 53.
  const size_t at = static_cast<size_t>(10 * k - 7);
  uint32_t value = 0;
  for (size_t i = at; i < at + 8 && i < record.size(); ++i) {
    const int d = hex_digit(record[i]);
    if (d < 0) break;
    // Digits are shifted in one by one, so "ffffffff" gives 0xffffffff and the cast turns it into
    // -1, the default marker.
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(value);
}

std::string record_make(char letter, std::initializer_list<int32_t> values, std::string_view tail) {
  std::string out(1, letter);
  for (const int32_t v : values) out += str_printf("0x%08x", static_cast<uint32_t>(v));
  out.append(tail);
  return out;
}

std::string_view record_font_face(std::string_view record) {
  return record.size() > kFontFaceAt ? record.substr(kFontFaceAt) : std::string_view{};
}

VoiceRecord record_voice(std::string_view record) {
  VoiceRecord v;
  // The name starts at character 2 whether or not character 1 is a digit.
  if (record.size() >= 2 && record[1] >= '0' && record[1] <= '9') v.digit = record[1] - '0';
  if (record.size() > 2) v.name = record.substr(2);
  return v;
}

}  // namespace vostel
