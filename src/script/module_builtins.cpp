#include "script/module_builtins.h"

#include <string>
#include <vector>

#include "script/builtin_rows.h"
#include "script/exec.h"
#include "script/interp.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Takes the topmost value off the stack and returns its text ("" for anything else).
std::string take_text(Engine& engine) {
  std::string text(as_text(stack_top(engine)));
  pop(engine);
  return text;
}

int32_t take_int(Engine& engine) {
  const ScriptValue& v = stack_top(engine);
  const int32_t out = v.type == kTypeFloat ? float_to_int(v.f) : v.type == kTypeInt ? v.i : 0;
  pop(engine);
  return out;
}

// Calls a module's entry (or a function of it) like a script call: the remaining arguments
// become the callee's, its return value the built-in's result.
void call_into_module(Engine& engine, const BuiltinCall& call, int consumed, bool by_hash,
                      bool by_name) {
  const std::string module_name = take_text(engine);
  uint32_t hash = 0;
  if (by_hash) hash = static_cast<uint32_t>(take_int(engine));
  if (by_name) hash = name_hash(take_text(engine));
  engine.interp.thread->frame().discard = call.discard ? 1 : 0;
  ScriptModule& module = module_load(engine, module_name);
  CodeRef target;
  if (by_hash || by_name) {
    target = module_lookup_function(engine, hash, &module);
    if (!target.address) target = module_find_function(engine, hash);
  } else {
    target = module_entry(module);
    if (!target.address) report_missing_entry(engine, module_name);
  }
  open_call(engine, call.argc - consumed, target);
}

// Abandons everything the thread did and starts it afresh at `target` with the further
// arguments, exactly as after a call; the turn ends here.
void restart_thread_with_args(Engine& engine, std::vector<ScriptValue>& args, bool ready) {
  ScriptThread& thread = *engine.interp.thread;
  CallFrame& f = thread.frames[0];
  for (ScriptValue& v : args) {
    if (ready) {
      push_owned(engine, v);
    } else {
      value_destroy(v);
    }
  }
  if (ready) {
    push_int(engine, static_cast<int32_t>(args.size()));
    f.base = f.top;
  }
  set_turn_end(engine, kTurnYield);
}

// The arguments below the first, in their stack order (deepest first); their references move.
std::vector<ScriptValue> set_aside(Engine& engine, int32_t count) {
  std::vector<ScriptValue> values;
  ScriptThread& thread = *engine.interp.thread;
  CallFrame& f = thread.frame();
  for (int32_t i = count; i >= 1; --i) {
    ScriptValue& v = thread.stack[static_cast<size_t>(f.top - i)];
    values.push_back(v);
    v = ScriptValue();
  }
  f.top -= count;
  return values;
}

}  // namespace

namespace builtin {

bool load_library(Engine& engine, const BuiltinCall& call) {
  call_into_module(engine, call, 1, false, false);
  return true;
}

bool call(Engine& engine, const BuiltinCall& c) { return load_library(engine, c); }

bool call_module_function(Engine& engine, const BuiltinCall& call) {
  call_into_module(engine, call, 2, true, false);
  return true;
}

bool call_module_function_by_name(Engine& engine, const BuiltinCall& call) {
  call_into_module(engine, call, 2, false, true);
  return true;
}

bool jump_module(Engine& engine, const BuiltinCall& call) {
  const std::string module_name = take_text(engine);
  std::vector<ScriptValue> args = set_aside(engine, call.argc - 1);
  const bool entered = module_enter(engine, module_name);
  restart_thread_with_args(engine, args, entered);
  return true;
}

bool jump_function(Engine& engine, const BuiltinCall& call) {
  const auto hash = static_cast<uint32_t>(take_int(engine));
  std::vector<ScriptValue> args = set_aside(engine, call.argc - 1);
  ScriptThread& thread = *engine.interp.thread;
  thread_reset(engine, thread);
  const CodeRef target = module_find_function(engine, hash);
  thread.frames[0].code = target.address;
  thread.frames[0].body = target.body;
  restart_thread_with_args(engine, args, target.address != nullptr);
  return true;
}

int32_t module_visited(Engine& engine, std::string_view name) {
  return readmarks_find(engine, module_normalise_name(name)) != 0 ? 1 : 0;
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // calls into a module
    BUILTIN(load_library),
    BUILTIN(call),
    BUILTIN(call_module_function),
    BUILTIN(call_module_function_by_name),
    // jumps that restart the thread
    BUILTIN(jump_module),
    BUILTIN(jump_function),
    // read marks
    BUILTIN(module_visited),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> module_builtins() { return kRows; }

}  // namespace vostel
