/*
 * Implements the rules for names as operands: which words count as names or hash literals, the
 * scope a sigil implies, and hashing a UTF-8 name by first converting it to CP932. NameTable keeps
 * two hash-to-text maps, one for full names and one for built-ins known by their short name. add,
 * add_builtin, add_list and merge fill the maps, and full_name and builtin query them.
 */
#include "vasm/names.h"

#include <string>

#include "common/encoding.h"
#include "common/name_hash.h"
#include "vasm/vasm.h"

namespace vasm {

bool is_name_word(std::string_view word) {
  if (word.empty()) return false;
  // Any word starting with 0x or 0X is the hash form, so a name and a hash can never be confused.
  if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) return false;
  for (const char c : word) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes at or below space cover blanks and control characters. Together with the quote and
    // ';', these are what would make the lexer split or misread the word.
    if (b <= 0x20 || b == 0x7F || c == '"' || c == ';') return false;
  }
  return vostel::is_valid_utf8(word);
}

bool is_hash_word(std::string_view word) {
  // At least one hex digit must follow the prefix. Length is not limited here; the 32-bit range is
  // checked where the operand is parsed.
  if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  for (const char c : word.substr(2)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::optional<int> scope_of_sigil(std::string_view name) {
  if (name.empty()) return std::nullopt;
  switch (name[0]) {
    case '#':
      return 0;
    case '@':
      return 1;
    case '%':
      return 2;
    case '_':
      return 3;
    default:
      return std::nullopt;
  }
}

// The hash is taken over the CP932 bytes, not the UTF-8 ones; nullopt when the name has no CP932
// form.
std::optional<uint32_t> hash_of(std::string_view utf8_name) {
  const auto cp932 = vostel::utf8_to_cp932(utf8_name);
  if (!cp932) return std::nullopt;
  return vostel::name_hash(*cp932);
}

// A built-in's full name wraps its short name, so "foo" is hashed as "$foo@VOSTEL_INTER".
std::optional<uint32_t> builtin_hash(std::string_view short_name) {
  return hash_of("$" + std::string(short_name) + "@VOSTEL_INTER");
}

bool NameTable::add(std::string_view full_name) {
  if (!is_name_word(full_name)) return false;
  const auto hash = hash_of(full_name);
  if (!hash) return false;
  // emplace keeps the first text stored for a hash, so a later name with the same hash is dropped
  // while the call still returns true.
  full_.emplace(*hash, std::string(full_name));
  return true;
}

bool NameTable::add_builtin(std::string_view short_name) {
  // A short name already starting with '$' is refused, since builtin_hash adds that prefix itself.
  if (!is_name_word(short_name) || short_name[0] == '$') return false;
  const auto hash = builtin_hash(short_name);
  if (!hash) return false;
  builtins_.emplace(*hash, std::string(short_name));
  return true;
}

std::vector<int> NameTable::add_list(std::string_view text) {
  std::vector<int> refused;
  int line_number = 0;
  // Lines are numbered from 1. Each line has its ';' comment cut and its surrounding blanks
  // trimmed, so "  foo ; note" yields "foo". Blank lines still count toward the numbering.
  while (!text.empty()) {
    ++line_number;
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    line = line.substr(0, line.find(';'));
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    const auto last = line.find_last_not_of(" \t\r");
    const std::string_view name = line.substr(first, last - first + 1);
    // Words with a scope sigil or a leading '$' are full names; any other word is a built-in's
    // short name.
    const bool ok = scope_of_sigil(name) || name[0] == '$' ? add(name) : add_builtin(name);
    if (!ok) refused.push_back(line_number);
  }
  return refused;
}

void NameTable::merge(const NameTable& other) {
  // insert keeps entries already present, so on a hash clash the table loaded first wins.
  full_.insert(other.full_.begin(), other.full_.end());
  builtins_.insert(other.builtins_.begin(), other.builtins_.end());
}

const std::string* NameTable::full_name(uint32_t hash) const {
  const auto it = full_.find(hash);
  return it == full_.end() ? nullptr : &it->second;
}

const std::string* NameTable::builtin(uint32_t hash) const {
  const auto it = builtins_.find(hash);
  return it == builtins_.end() ? nullptr : &it->second;
}

}  // namespace vasm
