/*
 * Stores variables of the persistent, global and thread scopes in tables of ScriptValues searched
 * by name hash, and maps scope 3 to the current frame's stack slots. A cached 16-bit position is
 * trusted only when the entry there has the same hash; otherwise a linear search refinds the
 * variable and refreshes the cache. Entries are appended in blocks of 256. Pointers handed out
 * stay valid only until an append reallocates the vector, or clear empties it.
 */
#include "script/variables.h"

#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {

ScriptValue* VariableTable::find(uint32_t hash, uint8_t* slot) {
  if (slot) {
    const int16_t c = load_i16(slot);
    // The hash check makes a stale or foreign cache fall back to the search below instead of
    // returning the wrong entry.
    if (c >= 0 && static_cast<size_t>(c) < entries.size() && entries[c].hash == hash) {
      return &entries[c];
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].hash == hash) {
      // Positions past the 16-bit range cannot be cached; they are searched every time.
      if (slot && i <= 0x7FFF) store_i16(slot, static_cast<int16_t>(i));
      return &entries[i];
    }
  }
  return nullptr;
}

ScriptValue& VariableTable::find_or_add(uint32_t hash, uint8_t scope, uint8_t* slot) {
  if (ScriptValue* v = find(hash, slot)) return *v;
  // Capacity grows in steps of 256 entries rather than by the vector's own growth.
  if (entries.size() == entries.capacity()) entries.reserve(entries.size() + 256);
  ScriptValue v;
  v.hash = hash;
  v.scope = scope;
  entries.push_back(v);
  const size_t i = entries.size() - 1;
  if (slot && i <= 0x7FFF) store_i16(slot, static_cast<int16_t>(i));
  return entries.back();
}

void VariableTable::clear() {
  for (ScriptValue& v : entries) value_destroy(v);
  entries.clear();
}

namespace {

VariableTable* table_of(Engine& engine, uint8_t scope) {
  Interp& in = engine.interp;
  switch (scope) {
    case kScopePersistent:
      return &in.persistent;
    case kScopeGlobal:
      return &in.globals;
    case kScopeThread:
      // With no current thread there is no thread table, and lookups in that scope give null.
      return in.thread ? &in.thread->variables : nullptr;
    default:
      return nullptr;
  }
}

// The local slot base + s of the current frame, when it lies within the frame's stack.
ScriptValue* local_slot(Engine& engine, uint8_t* slot) {
  Interp& in = engine.interp;
  if (!slot || !in.thread) return nullptr;
  const CallFrame& f = in.thread->frame();
  // Computed in 64 bits so that a negative or large offset cannot wrap before the bounds check.
  const int64_t index = int64_t{f.base} + load_i16(slot);
  if (index < 0 || index >= f.top) return nullptr;
  return &in.thread->stack[static_cast<size_t>(index)];
}

}  // namespace

ScriptValue* var_find(Engine& engine, uint8_t scope, uint32_t hash, uint8_t* slot) {
  if (scope == kScopeLocal) return local_slot(engine, slot);
  VariableTable* table = table_of(engine, scope);
  if (!table) return nullptr;
  // Thread variables are always searched: the operand is not a cache for them.
  return table->find(hash, scope == kScopeThread ? nullptr : slot);
}

ScriptValue* var_find_or_add(Engine& engine, uint8_t scope, uint32_t hash, uint8_t* slot) {
  if (scope == kScopeLocal) return local_slot(engine, slot);
  VariableTable* table = table_of(engine, scope);
  if (!table) return nullptr;
  return &table->find_or_add(hash, scope, scope == kScopeThread ? nullptr : slot);
}

ScriptValue* var_store(Engine& engine, ScriptValue value, uint8_t* slot) {
  ScriptValue* entry = var_find_or_add(engine, value.scope, value.hash, slot);
  if (!entry) {
    // When there is no place to store the value, what it owns is released instead.
    value_destroy(value);
    return nullptr;
  }
  // The old value's text or array is released before being overwritten, so the new value's count
  // moves in without a leak.
  value_destroy(*entry);
  *entry = value;
  return entry;
}

ScriptValue* var_find_any(Engine& engine, uint32_t hash) {
  // The order matters: a persistent variable hides a global with the same hash, and a global hides
  // a thread variable.
  for (const uint8_t scope : {kScopePersistent, kScopeGlobal, kScopeThread}) {
    if (VariableTable* table = table_of(engine, scope)) {
      if (ScriptValue* v = table->find(hash, nullptr)) return v;
    }
  }
  return nullptr;
}

}  // namespace vostel
