// Names as operands: which words may stand for a name, and the scope a variable's sigil implies.
#pragma once

#include <optional>
#include <string_view>

namespace vasm {

// A word that the assembler reads back as this very name: not empty, no blank, quote, ';' or
// control character, valid UTF-8, and not starting with "0x" (that is the hash form).
bool is_name_word(std::string_view word);

// True for the hash form of a name operand ("0x" followed by hexadecimal digits).
bool is_hash_word(std::string_view word);

// The scope a name's first character implies: '#' 0, '@' 1, '%' 2, '_' 3.
std::optional<int> scope_of_sigil(std::string_view name);

}  // namespace vasm
