/*
 * Reads the key-value text files line by line. A LineReader supplies fgets-sized pieces, either
 * from a file or from memory_line_reader. read_key_values stops after 400 pieces or at "[EOF]" and
 * hands each piece to parse_key_value_line, which copies it into a fixed zero-padded buffer and
 * splits it there. KeyValueList keeps every pair in file order, and find searches from the end so
 * the last occurrence wins. decimal_value is the separate number reading applied to values.
 */
#include "common/keyvalue.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/sjis.h"

namespace vostel {
namespace {

// The extra byte keeps a zero after a full 511-byte line, so every strlen on the buffer stops
// inside it.
constexpr size_t kBuffer = kKeyValueLineMax + 1;
constexpr size_t kValueReach = 100;  // the value must start this close after the key

}  // namespace

const std::string* KeyValueList::find(std::string_view key) const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> parse_key_value_line(std::string_view line) {
  std::array<char, kBuffer> buf{};
  const size_t n = std::min(line.size(), kKeyValueLineMax);
  std::memcpy(buf.data(), line.data(), n);
  const auto first = static_cast<uint8_t>(buf[0]);
  // An empty line leaves buf[0] at zero and is dropped here like a comment.
  if (first <= 0x20 || first == '/') return std::nullopt;
  // Turning each blank and control byte into zero makes the key end at its first separator. The
  // value is then found by skipping zeros.
  for (char& c : buf) {
    if (static_cast<uint8_t>(c) <= 0x20) c = '\0';
  }
  const size_t key_len = std::strlen(buf.data());
  std::string key(buf.data(), key_len);
  size_t at = key_len + 1;
  // Example: the key "NAME" has 4 bytes, so the value must start between index 5 and 104. The
  // bound is clamped to the buffer for long keys.
  const size_t reach_end = std::min(kBuffer, key_len + 1 + kValueReach);
  while (at < reach_end && buf[at] == '\0') ++at;
  if (at >= reach_end) return std::nullopt;
  std::string value(buf.data() + at, std::strlen(buf.data() + at));
  // A blank can only be written as "|"; the second byte of a double-byte character is no "|".
  for (size_t i = 0; i < value.size(); i += sjis_char_len(value, i)) {
    if (sjis_char_len(value, i) == 1 && value[i] == '|') value[i] = ' ';
  }
  return std::make_pair(std::move(key), std::move(value));
}

LineReader memory_line_reader(std::string_view text) {
  // The lambda owns its position. Each call returns text up to and including the next newline, cut
  // at 511 bytes, so a longer line continues on the next call as it would with fgets.
  return [text, at = size_t{0}](std::string& line) mutable {
    if (at >= text.size()) return false;
    const size_t newline = text.find('\n', at);
    const size_t end = std::min(newline == std::string_view::npos ? text.size() : newline + 1,
                                at + kKeyValueLineMax);
    line.assign(text.substr(at, end - at));
    at = end;
    return true;
  };
}

KeyValueList read_key_values(const LineReader& next_line) {
  KeyValueList list;
  std::string line;
  for (int count = 0; count < kKeyValueLineLimit; ++count) {
    if (!next_line(line)) break;
    // Only the first five bytes are compared, so "[EOF]" followed by anything still ends the file.
    if (line.compare(0, 5, "[EOF]") == 0) break;
    if (auto pair = parse_key_value_line(line))
      list.add(std::move(pair->first), std::move(pair->second));
  }
  return list;
}

int32_t decimal_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping at INT32_MAX + 1 keeps the 64-bit value from overflowing on long digit strings. It
    // also lets "-2147483648" come out exact while larger positive values saturate.
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace vostel
