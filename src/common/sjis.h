// Shift-JIS (code page 932) text as the games write it. Game texts never leave this encoding
// inside the engine, so every walk over them goes by character: 0x5C ('\') and ASCII letters
// also occur as the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// First byte of a double-byte character.
constexpr bool sjis_is_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the character starting at `i`: 2 for a lead byte with a second byte
// present, else 1 (a lead byte at the very end counts as a single byte).
inline size_t sjis_char_len(std::string_view s, size_t i) {
  return (sjis_is_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Number of characters (a double-byte character counts once).
size_t sjis_char_count(std::string_view s);

// The text up to its first zero: what a C string reading it sees.
inline std::string_view sjis_c_text(std::string_view s) { return s.substr(0, s.find('\0')); }

// The text as a C string (up to its first zero) cut at a character boundary so that it holds at
// most `max_bytes` bytes: what fits a fixed buffer without half a character at its end.
std::string_view sjis_cut(std::string_view s, size_t max_bytes);

// Case folding that changes only the single-byte letters A-Z / a-z.
std::string sjis_to_lower(std::string_view s);
std::string sjis_to_upper(std::string_view s);

// Comparison without regard to the case of single-byte letters; double-byte characters compare
// by value. Result <0, 0 or >0 like strcmp.
int sjis_compare_nocase(std::string_view a, std::string_view b);
inline bool sjis_equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sjis_compare_nocase(a, b) == 0;
}

// Byte position of the last character equal to the single byte `c`, never the second byte of a
// double-byte character; npos when there is none.
size_t sjis_find_last(std::string_view s, char c);
// Byte position of the first such character at or after `from`; npos when there is none.
size_t sjis_find_first(std::string_view s, char c, size_t from = 0);

// Byte position of the first occurrence of `needle` that starts on a character boundary of `s`
// (at or after `from`); npos when there is none. A needle never matches across the two bytes of
// one character.
size_t sjis_find(std::string_view s, std::string_view needle, size_t from = 0);
// Replaces every such occurrence; the number replaced.
size_t sjis_replace_all(std::string& s, std::string_view from, std::string_view to);
// Whether the character `c` (one or two bytes) is one of the characters of `list`.
bool sjis_list_has(std::string_view list, std::string_view c);

// Splits at every single-byte '\' or '/' character; empty components are dropped.
std::vector<std::string_view> sjis_split_path(std::string_view s);

// The file part of a path: everything after the last '\' or '/'.
std::string_view sjis_file_part(std::string_view s);

// The extension of a name, starting at its last '.' (empty when there is none).
std::string_view sjis_extension(std::string_view name);

}  // namespace vostel
