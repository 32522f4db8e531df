/*
 * Splits one source line into word and string tokens with an optional leading label, and converts
 * between literal text and bytes in both directions. lex_string turns a quoted literal into CP932
 * bytes through StringBuilder, while quote_bytes goes the other way, choosing for each byte
 * between plain ASCII, UTF-8 text runs and \xNN escapes so that lexing its output gives back the
 * same bytes. The remaining helpers parse integers, hex bytes and floats for operands and format
 * floats and hexadecimal values for output.
 */
#include "vasm/lexer.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "common/encoding.h"
#include "common/sjis.h"

namespace vasm {
namespace {

// '\r' is treated as blank space, so a trailing carriage return adds no token.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text between escapes is UTF-8 and becomes CP932; escapes add their byte as it is.
class StringBuilder {
 public:
  void add_text(char c) { pending_.push_back(c); }
  // Pending text is flushed first so that text and escaped bytes keep their order in the output.
  bool add_byte(uint8_t b) {
    if (!flush()) return false;
    out_.push_back(static_cast<char>(b));
    return true;
  }
  bool flush() {
    if (pending_.empty()) return true;
    // Each run of text between escapes is converted on its own, so an escape splits the text into
    // separately converted pieces.
    const auto converted = vostel::utf8_to_cp932(pending_);
    if (!converted) return false;
    out_ += *converted;
    pending_.clear();
    return true;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string pending_;
  std::string out_;
};

// Reads the literal that starts at line[pos] == '"'; pos ends after the closing quote.
bool lex_string(std::string_view line, size_t& pos, std::string& out, std::string& error) {
  StringBuilder builder;
  ++pos;
  while (pos < line.size() && line[pos] != '"') {
    const char c = line[pos++];
    if (c != '\\') {
      builder.add_text(c);
      continue;
    }
    // A backslash as the last character leaves the loop with pos at the end, which is then
    // reported as unterminated.
    if (pos >= line.size()) break;
    const char e = line[pos++];
    uint8_t byte = 0;
    if (e == 'n') {
      byte = '\n';
    } else if (e == 't') {
      byte = '\t';
    } else if (e == '\\' || e == '"') {
      byte = static_cast<uint8_t>(e);
    } else if (e == 'x' && pos + 1 < line.size() && hex_digit(line[pos]) >= 0 &&
               hex_digit(line[pos + 1]) >= 0) {
      byte = static_cast<uint8_t>(hex_digit(line[pos]) * 16 + hex_digit(line[pos + 1]));
      pos += 2;
    } else {
      error = "bad escape '\\" + std::string(1, e) + "' in string";
      return false;
    }
    if (!builder.add_byte(byte)) {
      error = "string not encodable in CP932";
      return false;
    }
  }
  if (pos >= line.size()) {
    error = "unterminated string";
    return false;
  }
  ++pos;
  if (!builder.flush()) {
    error = "string not encodable in CP932";
    return false;
  }
  out = builder.take();
  return true;
}

// A single CP932 character starting at i that may be shown as text: a double-byte character or
// a half-width katakana. 0 when the byte cannot start one.
size_t text_char_len(std::span<const uint8_t> s, size_t i) {
  const uint8_t b = s[i];
  if (b >= 0xA1 && b <= 0xDF) return 1;
  if (!vostel::sjis_is_lead(b) || i + 1 >= s.size()) return 0;
  const uint8_t t = s[i + 1];
  return ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) ? 2 : 0;
}

// The UTF-8 form of CP932 bytes when it converts back to the same bytes and contains no ASCII
// (which the literal would have to escape).
std::optional<std::string> exact_utf8(std::string_view cp932) {
  auto utf8 = vostel::cp932_to_utf8(cp932);
  if (!utf8) return std::nullopt;
  for (const char c : *utf8) {
    // ASCII in the result would be written raw, bypassing append_ascii's escaping of quotes and
    // backslashes.
    if (static_cast<unsigned char>(c) < 0x80) return std::nullopt;
  }
  const auto back = vostel::utf8_to_cp932(*utf8);
  // The round trip rejects bytes whose UTF-8 form would assemble back to different bytes.
  if (!back || *back != cp932) return std::nullopt;
  return utf8;
}

void append_escape(std::string& out, uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", b);
  out += buf;
}

void append_ascii(std::string& out, uint8_t b) {
  switch (b) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      if (b >= 0x20 && b < 0x7F) {
        out.push_back(static_cast<char>(b));
      } else {
        append_escape(out, b);
      }
  }
}

// A run of text characters: as a whole when it converts exactly (the common case), else
// character by character.
void append_text_run(std::string& out, std::span<const uint8_t> run) {
  const auto as_view = [](std::span<const uint8_t> s) {
    return std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
  };
  if (const auto utf8 = exact_utf8(as_view(run))) {
    out += *utf8;
    return;
  }
  // n is never zero here, because quote_bytes builds the run only from positions where
  // text_char_len found a character.
  for (size_t i = 0; i < run.size();) {
    const size_t n = text_char_len(run, i);
    if (const auto utf8 = exact_utf8(as_view(run.subspan(i, n)))) {
      out += *utf8;
    } else {
      for (size_t k = 0; k < n; ++k) append_escape(out, run[i + k]);
    }
    i += n;
  }
}

}  // namespace

bool is_label_name(std::string_view word) {
  if (word.empty()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // Digits are allowed only after the first character, so _1 is a name and 1a is not.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool lex_line(std::string_view line, SourceLine& out, std::string& error) {
  out = SourceLine{};
  size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (is_space(c)) {
      ++pos;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      Token token{Token::Kind::kString, {}};
      if (!lex_string(line, pos, token.text, error)) return false;
      out.tokens.push_back(std::move(token));
    } else {
      const size_t start = pos;
      // A word also ends at a quote, so a"b" gives the word a followed by a string token.
      while (pos < line.size() && !is_space(line[pos]) && line[pos] != ';' && line[pos] != '"') {
        ++pos;
      }
      out.tokens.push_back(Token{Token::Kind::kWord, std::string(line.substr(start, pos - start))});
    }
  }
  // Only the first token can be a label: "L_0010: jmp" gives label L_0010 and the token jmp, while
  // a bare ":" yields an empty name and is rejected.
  if (!out.tokens.empty() && out.tokens[0].kind == Token::Kind::kWord &&
      out.tokens[0].text.ends_with(':')) {
    std::string label = out.tokens[0].text;
    label.pop_back();
    if (!is_label_name(label)) {
      error = "bad label name '" + label + "'";
      return false;
    }
    out.label = std::move(label);
    out.tokens.erase(out.tokens.begin());
  }
  return true;
}

std::optional<int64_t> parse_integer(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  int base = 10;
  // The prefix needs at least one digit after it; "0x" alone stays base 10 and then fails on 'x'.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : word) {
    const int d = hex_digit(c);
    if (d < 0 || d >= base) return std::nullopt;
    // Overflow is checked before multiplying; the sign is applied only afterwards, so a magnitude
    // above INT64_MAX is rejected even when negative.
    if (value > (std::numeric_limits<int64_t>::max() - d) / base) return std::nullopt;
    value = value * base + d;
  }
  return negative ? -value : value;
}

std::optional<uint8_t> parse_hex_byte(std::string_view word) {
  // One or two digits, so "f" reads as 0x0f.
  if (word.empty() || word.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : word) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  return static_cast<uint8_t>(value);
}

FloatParse parse_float(std::string_view word, float& out) {
  // from_chars accepts a leading '-' but not '+', so '+' is dropped here first.
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  if (word.empty()) return FloatParse::kMalformed;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return FloatParse::kOutOfRange;
  if (ec != std::errc() || ptr != end) return FloatParse::kMalformed;
  return FloatParse::kOk;
}

std::string format_float(float value) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars gives the shortest text that reads back as the same value; an empty string is
  // returned on failure.
  return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

std::string quote_bytes(std::span<const uint8_t> bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      append_ascii(out, bytes[i++]);
      continue;
    }
    size_t end = i;
    while (end < bytes.size()) {
      const size_t n = text_char_len(bytes, end);
      if (n == 0) break;
      end += n;
    }
    // A high byte that cannot start a text character is escaped on its own.
    if (end == i) {
      append_escape(out, bytes[i++]);
      continue;
    }
    append_text_run(out, bytes.subspan(i, end - i));
    i = end;
  }
  out += '"';
  return out;
}

std::string hex32(uint32_t value) {
  char buf[16];
  // Always eight uppercase digits, so 255 prints as 0x000000FF.
  std::snprintf(buf, sizeof buf, "0x%08X", value);
  return buf;
}

std::string hex16(uint16_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value));
  return buf;
}

}  // namespace vasm
