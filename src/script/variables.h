// Variables of the persistent ("#"), global ("@") and thread ("%") scopes live in tables searched
// by name hash; instructions cache a variable's position in a 16-bit operand so that a loop finds
// it with one comparison. Locals ("_") are slots of the value stack.
//
// `slot` points at that 16-bit operand inside the bytecode (unaligned, little-endian), or is
// null when there is none (built-ins): for scopes 0 and 1 it is the position cache, for scope 3
// the local slot.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "script/value.h"

namespace vostel {

struct Engine;

inline int16_t load_i16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline void store_i16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

struct VariableTable {
  std::vector<ScriptValue> entries;  // never shrinks while the table lives

  ScriptValue* find(uint32_t hash, uint8_t* slot);
  // The entry, appended as an integer 0 when absent; the slot operand learns its position.
  ScriptValue& find_or_add(uint32_t hash, uint8_t scope, uint8_t* slot);
  // Destroys every value; the table is empty afterwards.
  void clear();
};

// The variable of a scope: persistent, global, the current thread's, or (scope 3) the local
// slot of the current frame, which must exist. nullptr when absent.
ScriptValue* var_find(Engine& engine, uint8_t scope, uint32_t hash, uint8_t* slot);
// Finds or appends (scope 3: finds); the value is not yet stored.
ScriptValue* var_find_or_add(Engine& engine, uint8_t scope, uint32_t hash, uint8_t* slot);
// Stores `value` (its reference moves into the variable) under its hash and scope.
ScriptValue* var_store(Engine& engine, ScriptValue value, uint8_t* slot);
// The first variable with the hash among persistent, global, then current-thread variables.
ScriptValue* var_find_any(Engine& engine, uint32_t hash);

}  // namespace vostel
