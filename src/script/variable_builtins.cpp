/*
 * Gives scripts access to variables by name and to array creation and release. Names are completed
 * with complete_name, then hashed and looked up through the variable tables. get_variable reads
 * any scope and returns numbers only, while set_variable picks the scope from the first character
 * and refuses locals. The array built-ins push a new array value, owned by the stack, for the
 * script to store. Release pushes a fresh 1x1x1 array of the same kind instead of an empty one.
 */
#include "script/variable_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/sjis.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// A name without "@" after its first character belongs to the group "@GLOBAL".
std::string complete_name(std::string_view name) {
  // The first character is skipped, so a leading scope mark "@" does not count. Its length comes
  // from sjis_char_len so that the second byte of a two-byte character is never taken for "@".
  // Example: "@score" becomes "@score@GLOBAL", while "#flag@save" stays as it is.
  const size_t first = name.empty() ? 0 : sjis_char_len(name, 0);
  if (sjis_find_first(name, '@', first) == std::string_view::npos) {
    return std::string(name) + "@GLOBAL";
  }
  return std::string(name);
}

int32_t extent_arg(Engine& engine, const BuiltinCall& call, int32_t i, bool& bad) {
  // A missing extent is 1.
  if (call.argc < i) return 1;
  const ScriptValue& v = builtin_arg(engine, i);
  // Integers pass through, floats truncate, and any other type gives 0. A value below 1 flags the
  // call but is returned unchanged, and array_new raises it to 1.
  const int32_t e = v.type == kTypeInt ? v.i : v.type == kTypeFloat ? float_to_int(v.f) : 0;
  if (e < 1) bad = true;
  return e;
}

bool array_create(Engine& engine, const BuiltinCall& call, uint8_t element) {
  bool bad = false;
  const int32_t e1 = extent_arg(engine, call, 1, bad);
  const int32_t e2 = extent_arg(engine, call, 2, bad);
  const int32_t e3 = extent_arg(engine, call, 3, bad);
  // After the report the extent counts as 1.
  if (bad) script_error(engine, sjis("配列数は1以上を指定してください。"));
  ScriptValue v;
  // The array type is the element type plus kTypeIntArray: int 0 gives 3, float 1 gives 4, text 2
  // gives 5.
  v.type = static_cast<uint8_t>(element + kTypeIntArray);
  v.a = array_new(engine, element, e1, e2, e3);
  push_owned(engine, v);
  return true;
}

bool array_release(Engine& engine, uint8_t type) {
  push_owned(engine, default_value(engine, type));
  return true;
}

}  // namespace

namespace builtin {

int32_t get_variable(Engine& engine, std::string_view variable) {
  const std::string name = complete_name(variable);
  // Searches persistent, then global, then current-thread variables, and takes the first match.
  const ScriptValue* v = var_find_any(engine, name_hash(name));
  if (!v) {
    script_errorf(engine, sjis("get_variable : 変数[ %s ]は存在しません").c_str(), name.c_str());
    return 0;
  }
  // Numbers as integers; a text or an array has no number to give.
  return v->type == kTypeInt ? v->i : v->type == kTypeFloat ? float_to_int(v->f) : 0;
}

void set_variable(Engine& engine, std::string_view variable, int32_t value) {
  const std::string name = complete_name(variable);
  uint8_t scope = kScopeGlobal;
  // The completed name's first character chooses the scope. "_" marks a local, which cannot be
  // reached by name, and any other first character is reported as a bad name without any change.
  switch (name.empty() ? '\0' : name[0]) {
    case '#':
      scope = kScopePersistent;
      break;
    case '@':
      scope = kScopeGlobal;
      break;
    case '%':
      scope = kScopeThread;
      break;
    case '_':
      script_errorf(engine, sjis("set_variable : [ %s ]ローカル変数は設定できません").c_str(),
                    name.c_str());
      return;
    default:
      script_errorf(engine, sjis("set_variable : [ %s ]変数名が間違っています").c_str(),
                    name.c_str());
      return;
  }
  // No operand is passed, so the table is searched and no position is cached.
  ScriptValue* var = var_find_or_add(engine, scope, name_hash(name), nullptr);
  if (var) {
    value_destroy(*var);  // a text or array held before is released
    var->type = kTypeInt;
    var->i = value;
  }
}

bool int_array_create(Engine& e, const BuiltinCall& c) { return array_create(e, c, kTypeInt); }
bool fixed_array_create(Engine& e, const BuiltinCall& c) { return array_create(e, c, kTypeFloat); }
bool string_array_create(Engine& e, const BuiltinCall& c) {
  return array_create(e, c, kTypeString);
}

bool int_array_release(Engine& e, const BuiltinCall&) { return array_release(e, kTypeIntArray); }
bool fixed_array_release(Engine& e, const BuiltinCall&) {
  return array_release(e, kTypeFloatArray);
}
bool string_array_release(Engine& e, const BuiltinCall&) {
  return array_release(e, kTypeStringArray);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // variables by name
    BUILTIN(get_variable),
    BUILTIN(set_variable),
    // arrays
    BUILTIN(int_array_create),
    BUILTIN(fixed_array_create),
    BUILTIN(string_array_create),
    BUILTIN(int_array_release),
    BUILTIN(fixed_array_release),
    BUILTIN(string_array_release),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> variable_builtins() { return kRows; }

}  // namespace vostel
