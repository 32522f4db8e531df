/*
 * Operations on Shift-JIS byte strings that respect character boundaries. Each walk starts at byte
 * 0 and steps by sjis_char_len, so any position it tests or changes is the start of a character,
 * never a trail byte. Folding, single-byte searches and path splitting act only on characters one
 * byte long. Returned views point into the caller's text.
 */
#include "common/sjis.h"

namespace vostel {
namespace {

constexpr char fold_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char fold_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Folds only characters one byte long, so an A-Z or a-z value that is the trail byte of a
// double-byte character keeps its value. Folding never creates a lead byte, so the copy's
// character lengths match the input's.
template <char (*Fold)(char)>
std::string fold(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    const size_t n = sjis_char_len(out, i);
    if (n == 1) out[i] = Fold(out[i]);
    i += n;
  }
  return out;
}

}  // namespace

size_t sjis_char_count(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += sjis_char_len(s, i)) ++count;
  return count;
}

// Stops before the first character that would pass the limit. For "A" followed by one double-byte
// character and max_bytes 2, end moves to 1, and the next character would end at 3, so only "A" is
// kept. max_bytes 0 gives an empty view.
std::string_view sjis_cut(std::string_view s, size_t max_bytes) {
  s = sjis_c_text(s);
  size_t end = 0;
  while (end < s.size()) {
    const size_t next = end + sjis_char_len(s, end);
    if (next > max_bytes) break;
    end = next;
  }
  return s.substr(0, end);
}

std::string sjis_to_lower(std::string_view s) { return fold<fold_lower>(s); }
std::string sjis_to_upper(std::string_view s) { return fold<fold_upper>(s); }

int sjis_compare_nocase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const size_t na = sjis_char_len(a, i);
    const size_t nb = sjis_char_len(b, j);
    // A character's value: single bytes folded to lower case, double bytes as lead*256+trail,
    // so a double-byte character sorts above every single byte just as its lead byte does.
    auto value = [](std::string_view s, size_t at, size_t n) -> uint32_t {
      if (n == 1) return static_cast<uint8_t>(fold_lower(s[at]));
      return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 8 |
             static_cast<uint8_t>(s[at + 1]);
    };
    uint32_t va = value(a, i, na);
    uint32_t vb = value(b, j, nb);
    // For 'a' (0x61) against 0x82A0, the double byte is cut to 0x82 and 0x61 < 0x82 gives -1. On a
    // tie of that byte, the single byte sorts first.
    if (na != nb) {
      // Compare a single byte with a double-byte character by its first byte.
      va = na == 2 ? (va >> 8) : va;
      vb = nb == 2 ? (vb >> 8) : vb;
      if (va == vb) return na < nb ? -1 : 1;
    }
    if (va != vb) return va < vb ? -1 : 1;
    i += na;
    j += nb;
  }
  // Once one text runs out, the longer one sorts after, so "ab" against "abc" gives -1.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

size_t sjis_find_last(std::string_view s, char c) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += sjis_char_len(s, i)) {
    if (sjis_char_len(s, i) == 1 && s[i] == c) found = i;
  }
  return found;
}

size_t sjis_find_first(std::string_view s, char c, size_t from) {
  // The walk starts at byte 0 even when `from` is larger, so a `from` that falls inside a
  // double-byte character skips that whole character instead of testing its trail byte.
  for (size_t i = 0; i < s.size(); i += sjis_char_len(s, i)) {
    if (i >= from && sjis_char_len(s, i) == 1 && s[i] == c) return i;
  }
  return std::string_view::npos;
}

size_t sjis_find(std::string_view s, std::string_view needle, size_t from) {
  // An empty needle matches at `from` itself whenever `from` is within the text, even if `from` is
  // not a character boundary.
  if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += sjis_char_len(s, i)) {
    if (i >= from && s.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

size_t sjis_replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t count = 0;
  // The next search starts after the inserted text, so new text is never searched again. Replacing
  // "a" with "aa" in "aXa" gives "aaXaa" and 2. An empty `from` replaces nothing and gives 0.
  for (size_t at = sjis_find(s, from); at != std::string::npos && !from.empty();
       at = sjis_find(s, from, at + to.size())) {
    s.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

bool sjis_list_has(std::string_view list, std::string_view c) {
  if (c.empty()) return false;
  // `c` must equal one whole character of `list`, so a single byte never matches the trail byte of
  // a double-byte character in the list.
  for (size_t i = 0; i < list.size(); i += sjis_char_len(list, i)) {
    if (list.substr(i, sjis_char_len(list, i)) == c) return true;
  }
  return false;
}

std::vector<std::string_view> sjis_split_path(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = sjis_char_len(s, i);
    // Consecutive separators and separators at either end yield no empty part: "\\a//b\\" gives
    // "a" and "b".
    if (n == 1 && (s[i] == '\\' || s[i] == '/')) {
      if (i > start) parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
    i += n;
  }
  if (start < s.size()) parts.push_back(s.substr(start));
  return parts;
}

std::string_view sjis_file_part(std::string_view s) {
  size_t cut = 0;
  for (size_t i = 0; i < s.size(); i += sjis_char_len(s, i)) {
    if (sjis_char_len(s, i) == 1 && (s[i] == '\\' || s[i] == '/')) cut = i + 1;
  }
  return s.substr(cut);
}

std::string_view sjis_extension(std::string_view name) {
  // The whole text is searched, so a dot in a folder name also counts: "a.b\\c" gives ".b\\c". The
  // returned extension keeps its dot.
  const size_t dot = sjis_find_last(name, '.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace vostel
