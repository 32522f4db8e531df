// The built-in function table: scripts call the runtime by the name hash of
// "$" + name + "@VOSTEL_INTER" and an argument count. Each family of built-ins lists its rows
// (script/builtin_rows.h); the shell adds every family when it assembles the engine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "common/name_hash.h"

namespace vostel {

struct Engine;

enum class BuiltinKind : uint8_t {
  // Reads its arguments (first on top) and pushes one result; the interpreter removes the
  // arguments and keeps or drops the result.
  kOrdinary,
  // Like ordinary, but may answer "not yet": the call then runs again in the next cycle with
  // its arguments still on the stack.
  kWaiting,
  // Leaves the stack as the call requires by itself (calls, jumps, event sends).
  kStackManaging,
};

struct BuiltinCall {
  int32_t argc = 0;
  bool discard = false;  // the call drops its result
};

// Ordinary handlers return true; waiting ones true when done, false for "not yet".
using BuiltinHandler = bool (*)(Engine& engine, const BuiltinCall& call);

struct BuiltinDef {
  std::string_view name;
  BuiltinKind kind;
  BuiltinHandler handler;
  // The handler adapts a typed function; only ordinary built-ins may be written that way.
  bool typed = false;
};

constexpr uint32_t builtin_hash(std::string_view name) {
  uint32_t reg = hash_bytes(0xFFFFFFFFu, "$", 1);
  reg = hash_bytes(reg, name.data(), name.size());
  reg = hash_bytes(reg, "@VOSTEL_INTER", 13);
  return ~reg;
}

class BuiltinTable {
 public:
  void add(std::span<const BuiltinDef> rows);
  const BuiltinDef* find(uint32_t hash) const {
    const auto it = table_.find(hash);
    return it == table_.end() ? nullptr : it->second;
  }
  size_t size() const { return table_.size(); }

 private:
  std::unordered_map<uint32_t, const BuiltinDef*> table_;
};

}  // namespace vostel
