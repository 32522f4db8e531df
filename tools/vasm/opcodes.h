// The instruction table shared by the assembler and the disassembler: every opcode, the shape of
// its operands and the mnemonics that write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vasm {

enum class Operand : uint8_t {
  kNone,
  kInt,         // int32
  kFloat,       // float32
  kString,      // uint16 length + bytes, terminated by a zero the assembler adds
  kBytes,       // uint16 length + bytes, stored as written
  kLoad,        // variable triple; the mnemonic names the variable's type
  kElemLoad,    // variable triple; the mnemonic names the element type
  kAssign,      // variable triple; the opcode names the value type
  kElemAssign,  // variable triple; the opcode names the element type
  kTypes,       // uint16 count + type bytes
  kJump,        // int32 offset
  kTable,       // uint16 count + int32 offsets
  kCall,        // uint32 hash, uint32 cache, int16 argument count
  kSys,         // uint32 hash, uint16 argument count
  kLine,        // uint16
};

// Second spellings of an opcode that store their operand differently.
enum class Variant : uint8_t { kPlain, kRawString, kFloatBits };

struct OpInfo {
  std::string mnemonic;
  uint16_t opcode = 0;
  Operand operand = Operand::kNone;
  uint8_t type = 0;  // value, element or variable type the mnemonic names
  Variant variant = Variant::kPlain;
};

// nullptr when there is no such mnemonic.
const OpInfo* info_for_mnemonic(std::string_view mnemonic);
// The plain spelling of an opcode (for loads the integer one); nullptr for an undefined opcode.
const OpInfo* info_for_opcode(uint16_t opcode);
// The load mnemonic of a type (0-5 for loads, 0-2 for element loads).
const OpInfo* load_info(bool element, int type);

// Type names: "int", "float", "str", "int[]", "float[]", "str[]" for 0-5.
std::string_view type_keyword(int type);
std::optional<int> type_from_keyword(std::string_view keyword);

}  // namespace vasm
