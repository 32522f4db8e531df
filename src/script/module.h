// Compiled script modules (".mjo"): loaded by name through the data sources, kept in memory for
// the whole run, and searched for functions by name hash. The interpreter runs a module's body
// in place; code addresses point into bodies, so a body never moves or goes away while loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/name_hash.h"

namespace vostel {

struct Engine;
struct ScriptModule;

inline constexpr char kModuleMagicPlain[16] = "VostelObjV1.000";
inline constexpr char kModuleMagicScrambled[16] = "VostelObjX1.000";
inline constexpr size_t kModuleNameMax = 127;

// One body: the bytecode of all functions of a module. A module reloaded from a changed file
// gets a new body; the old one stays alive, since frames may still run in it.
struct Body {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  ScriptModule* module = nullptr;
  // The interpreter's fast path: for each body offset (and the end), how to run the instruction
  // that starts there (0: not looked at yet). Made on first use; the bytes it depends on never
  // change.
  std::unique_ptr<uint8_t[]> fast;
  uint8_t* begin() const { return bytes.get(); }
  uint8_t* end() const { return bytes.get() + size; }
  bool contains(const uint8_t* p) const { return p >= begin() && p < end(); }
};

struct ModuleFunction {
  uint32_t hash;
  uint32_t offset;
};

struct ScriptModule {
  std::string name;  // normalised: "START.MJO"
  uint32_t file_time = 0;
  uint32_t name_hash = 0;
  int32_t entry_offset = -1;
  uint32_t line_count = 0;
  int32_t read_marks = 0;   // handle of its read-mark record; 0 when it keeps none
  uint32_t generation = 0;  // raised on every reload, so cached call targets can tell
  std::vector<ModuleFunction> functions;
  std::unique_ptr<Body> body;
  uint32_t function_count() const { return static_cast<uint32_t>(functions.size()); }
  uint32_t body_size() const { return body ? body->size : 0; }
};

// A resolved code address together with the body that holds it.
struct CodeRef {
  uint8_t* address = nullptr;
  Body* body = nullptr;
};

struct ModuleList {
  // Most recently added first.
  std::vector<std::unique_ptr<ScriptModule>> modules;
  // Bodies replaced by a reload, kept until nothing can run in them any more.
  std::vector<std::unique_ptr<Body>> retired;
};

// The normalised module name of any text naming a module file: directory and extension dropped,
// ".MJO" added, single-byte letters raised.
std::string module_normalise_name(std::string_view text);

// Loads (or reloads when its file changed) a module; never null: failures are reported with
// Retry/Cancel until it loads or the player gives up.
ScriptModule& module_load(Engine& engine, std::string_view name);
// Loads the module without asking anybody: nullptr and the reason when it cannot be loaded.
ScriptModule* module_try_load(Engine& engine, std::string_view name, std::string* why);
ScriptModule* module_find(Engine& engine, std::string_view normalised_name);

// The function's address: first in the module that holds the current code address, then in all
// modules, newest first. Not found: the script error report, and no address.
CodeRef module_find_function(Engine& engine, uint32_t hash);
// The same search without any report; `first` is the module searched before all others.
CodeRef module_lookup_function(Engine& engine, uint32_t hash, const ScriptModule* first);
// The body (current or retired) that contains the address; nullptr when none does.
Body* module_body_of_address(Engine& engine, const uint8_t* address);
ScriptModule* module_of_address(Engine& engine, const uint8_t* address);
// Entry point of a module, or a null address when it has none.
CodeRef module_entry(ScriptModule& module);

// Loads the module, resets the current thread and points it at the module's entry. A module
// without entry is reported, and the thread's frame is left abandoned (false).
bool module_enter(Engine& engine, std::string_view name);
// "[name]実行関数が設定されていません。" through the script error report.
void report_missing_entry(Engine& engine, std::string_view name);
void module_release_all(Engine& engine);
// Frees the bodies that reloads replaced (at a pass reset, when no frame runs in them).
void module_free_retired(Engine& engine);

// Parses a module file. On failure `why` says what is wrong.
bool module_parse(std::span<const uint8_t> file, ScriptModule& out, std::string* why);

}  // namespace vostel
