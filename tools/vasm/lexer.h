// Splitting of assembly lines into tokens, and the literals both directions share: numbers,
// floats and quoted strings (UTF-8 in the text, CP932 in the module).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vasm {

struct Token {
  enum class Kind : uint8_t { kWord, kString };
  Kind kind = Kind::kWord;
  std::string text;  // a word as written, or a string's bytes already in CP932
};

struct SourceLine {
  std::string label;  // empty when the line defines none
  std::vector<Token> tokens;
};

// Splits one line (without its line break). False with `error` for a malformed label or string.
bool lex_line(std::string_view line, SourceLine& out, std::string& error);

bool is_label_name(std::string_view word);

// Decimal or 0x-hexadecimal, optionally signed. nullopt when malformed or beyond 64 bits.
std::optional<int64_t> parse_integer(std::string_view word);

// One byte written as one or two hexadecimal digits, as in ".bytes 1 ff".
std::optional<uint8_t> parse_hex_byte(std::string_view word);

enum class FloatParse : uint8_t { kOk, kMalformed, kOutOfRange };
FloatParse parse_float(std::string_view word, float& out);
// The shortest text that reads back as the same float (finite values only).
std::string format_float(float value);

// A quoted literal that the lexer turns back into exactly these bytes: CP932 text shows as UTF-8
// where it converts both ways unchanged, everything else as escapes.
std::string quote_bytes(std::span<const uint8_t> bytes);

// "0x%08X", "0x%04X", decimal: the number forms of the canonical text.
std::string hex32(uint32_t value);
std::string hex16(uint16_t value);

}  // namespace vasm
