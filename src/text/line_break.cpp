/*
 * break_line takes the characters that fit between the pen and the area's right edge, then moves
 * the break back where the rules forbid a character to end or start a line. It then sets the next
 * line's indent from the brackets that stay on the line. When text remains on a proportional line,
 * it spreads the left-over width over the advances. Each character's advance comes from the
 * caller's function.
 */
#include "text/line_break.h"

#include "common/sjis.h"
#include "text/rasterizer.h"

namespace vostel {
namespace {

constexpr std::string_view kFullSpace = "\x81\x40";
constexpr std::string_view kOpenQuote = "\x81\x75";   // 「
constexpr std::string_view kCloseQuote = "\x81\x76";  // 」
constexpr std::string_view kOpenRound = "\x81\x69";   // （
constexpr std::string_view kCloseRound = "\x81\x6A";  // ）

struct Char {
  // The byte offset of the character in `rest`, after any skipped spaces.
  size_t at = 0;
  std::string_view bytes;
  int32_t advance = 0;
};

// Only double-byte characters take part in the rules.
bool listed(std::string_view list, std::string_view c) {
  return c.size() == 2 && sjis_list_has(list, c);
}

}  // namespace

BrokenLine break_line(std::string_view text, int32_t pen_x, const FontSettings& s,
                      const BreakRules& rules, const std::function<int32_t(uint16_t)>& advance) {
  BrokenLine line;
  line.indent = s.indent;
  // Full-width spaces are skipped only when the pen is exactly at the indented line start.
  if (rules.space_indent && s.indent != 0 && pen_x == s.left + s.indent) {
    while (text.substr(line.skipped, 2) == kFullSpace) line.skipped += 2;
  }
  const std::string_view rest = text.substr(line.skipped);
  const int32_t available = s.left + s.area_w - pen_x;

  std::vector<Char> chars;
  int32_t sum = 0;
  for (size_t i = 0; i < rest.size();) {
    size_t n = 0;
    const uint16_t code = sjis_code_at(rest, i, n);
    const std::string_view c = rest.substr(i, n);
    const int32_t a = advance(code);
    // A line start narrower than one character still takes one, so that text always advances.
    if (sum + a > available && !(chars.empty() && pen_x <= s.left + s.indent)) break;
    chars.push_back({i, c, a});
    sum += a;
    i += n;
  }

  const bool remains = !chars.empty() && chars.back().at + chars.back().bytes.size() < rest.size();
  if (remains && chars.size() >= 2) {
    const std::string_view c2 = rest.substr(chars.back().at + chars.back().bytes.size());
    const std::string_view next = c2.substr(0, sjis_char_len(c2, 0));
    const std::string_view c1 = chars.back().bytes;
    const std::string_view c0 = chars[chars.size() - 2].bytes;
    const auto start_bad = [&](std::string_view c) { return listed(rules.start_forbidden, c); };
    const auto end_bad = [&](std::string_view c) { return listed(rules.end_forbidden, c); };
    if (rules.type == 0) {
      // In type 0, the last character moves to the next line when it may not end a line or the
      // next one may not start one, unless the one before it may not end a line either.
      if ((end_bad(c1) || start_bad(next)) && !end_bad(c0)) chars.pop_back();
    } else if (available < sum + 2 * s.width && (!start_bad(c1) || start_bad(next))) {
      if (!end_bad(c0)) {
        chars.pop_back();
      } else if (chars.size() > 2) {
        // When the one before may not end a line either, both are dropped, but the line keeps at
        // least one character.
        chars.resize(chars.size() - 2);
      }
    }
  }

  // The indent follows the brackets that stay on this line.
  sum = 0;
  for (const Char& c : chars) {
    sum += c.advance;
    const bool opens = c.bytes == kOpenQuote || (rules.round_brackets && c.bytes == kOpenRound);
    const bool closes = c.bytes == kCloseQuote || (rules.round_brackets && c.bytes == kCloseRound);
    // An opening bracket indents the following lines to its own right edge plus the offset; a
    // closing one resets the indent.
    if (opens) line.indent = rules.space_indent ? rules.indent_offset + sum : 0;
    if (closes) line.indent = 0;
    line.advances.push_back(c.advance);
  }
  line.width = sum;
  line.taken = chars.empty() ? 0 : chars.back().at + chars.back().bytes.size();

  if (line.taken < rest.size() && s.proportional && !chars.empty()) {
    const auto n = static_cast<int32_t>(chars.size()) - 1;
    const int32_t left_over = available - sum;
    if (n > 2 && left_over >= 0) {
      int32_t r = left_over;
      if (left_over >= n) {
        // The last character is never widened. With left_over 11 and n = 4, each of the first four
        // gains 2, and the 3 left over go to indexes 0, 1 and 2.
        for (int32_t k = 0; k < n; ++k) line.advances[static_cast<size_t>(k)] += left_over / n;
        r = left_over % n;
      }
      for (int32_t k = 0; k < r; ++k) {
        line.advances[static_cast<size_t>(int64_t{k} * n / (r + 1))] += 1;
      }
      line.justified = available;
    }
  }
  return line;
}

}  // namespace vostel
