// The operands that carry names: name-or-hash operands of calls and function entries, and the
// variable triple (flags, name hash, slot) of loads and assignments, in both directions.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vasm/lexer.h"
#include "vasm/opcodes.h"
#include "vasm/vasm.h"

namespace vasm {

struct NameOperand {
  uint32_t hash = 0;
  std::string name;  // as written; empty for the hash form
};

// A full name (hashed in CP932) or "0x" + hash. Names are added to `names` when given.
bool parse_name_operand(const Token& token, NameOperand& out, std::string& error, NameTable* names);

// The name the table knows for a hash, else the hash form.
std::string format_name(uint32_t hash, const NameTable* names);

struct Triple {
  uint16_t flags = 0;
  uint32_t hash = 0;
  int16_t slot = 0;
};

// The operands of a triple instruction: the variable, then modifiers in any order.
bool parse_triple(std::span<const Token> operands, const OpInfo& info, Triple& out,
                  std::string& error, NameTable* names);

// Mnemonic and operands of a triple instruction of `opcode_info`'s opcode. Loads take their
// mnemonic from the type bits.
std::string format_triple_instruction(const OpInfo& opcode_info, const Triple& triple,
                                      const NameTable* names);

}  // namespace vasm
