// The virtual machine: value stacks and call frames of the script threads, the fetch-and-dispatch
// loop, calls and returns between script functions, built-in calls, and the run cycle that the
// main loop repeats (every thread one turn, a frame when one is due, window messages, input
// events, a short sleep).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/builtins.h"
#include "script/call_targets.h"
#include "script/thread.h"
#include "script/value.h"
#include "script/variables.h"

namespace vostel {

struct Engine;

enum TurnEnd : int32_t {
  kTurnRun = 0,
  kTurnYield = 1,
  kTurnLoad = 2,
  kTurnFinished = 4,
  kTurnRestart = 5,
};

// Presses of decide (slot 130), cancel (131) and middle (136) that the input side took this
// cycle.
struct Presses {
  bool decide = false;
  bool cancel = false;
  bool middle = false;
};

// The message console's pending text holds at most this many bytes.
inline constexpr size_t kPendingTextLimit = 1023;
// The frame's auxiliary wait word while a text control instruction waits for its time record.
inline constexpr int32_t kWaitTextControl = 0x54584354;

struct Interp {
  ThreadList threads;
  ScriptThread* thread = nullptr;  // the current thread
  int32_t turn_end = kTurnRun;
  uint32_t frame_time = 0;
  bool catch_up = false;
  bool force_frame = false;
  uint32_t frame_counter = 0;
  bool return_to_title = false;
  int32_t frame_skip_divisor = -1;  // from AGGSKIP, computed once
  bool main_thread_ended = false;
  bool keep_sound_once = false;       // the next sound reset is skipped once
  std::string start_module_override;  // the module the next pass starts with, once
  bool line_read = false;             // the current line was already read (read marks)
  VariableTable persistent;
  VariableTable globals;
  CallTargets call_targets;
  BuiltinTable builtins;
  std::string pending_text;  // message text waiting for the console (kPendingTextLimit)
  // What a built-in reads for an argument that is not on the frame's stack.
  ScriptValue missing_arg;
  // Off: every instruction takes the general path (to compare the two in tests and fuzzing).
  bool fast_path = true;
  // Upper bound on instructions per turn, for fuzzing; 0 = none. The fast path counts only
  // loops and calls against it.
  uint64_t instruction_budget = 0;
  uint64_t budget_yields = 0;  // turns that ended because the budget ran out
};

// ---- For built-in handlers (they act on the current thread and frame) ----

ScriptValue& stack_top(Engine& engine);
// Argument i (1 = first) of a built-in called with k arguments. An argument the caller did not
// push reads as an integer 0.
ScriptValue& builtin_arg(Engine& engine, int32_t i);
// Argument i read by what it holds (the interpreter does not check built-in arguments): an
// integer, a float truncated or widened, anything else (a text) 0.
int32_t builtin_int(Engine& engine, int32_t i);
float builtin_float(Engine& engine, int32_t i);
// Pushes the built-in's integer result; true, so that a handler can return it.
bool return_int(Engine& engine, int32_t v);
void push_int(Engine& engine, int32_t v);
void push_float(Engine& engine, float v);
void push_string(Engine& engine, std::string_view text);
// Pushes a copy (one more reference).
void push_value(Engine& engine, const ScriptValue& v);
// Pushes a value whose reference moves onto the stack.
void push_owned(Engine& engine, ScriptValue v);
void pop(Engine& engine);
// Calls a script function from native code: the caller pushed the arguments (first last); the
// function runs when the thread continues, its result stays on the caller's stack.
void call_function(Engine& engine, uint32_t hash, int32_t argc);
void set_turn_end(Engine& engine, int32_t code);
uint32_t frame_time(const Engine& engine);

// Opens a call frame for a function with `argc` arguments already on the stack below the count
// that this pushes; the caller's stack ends below the arguments after the return. False when the
// depth would overflow (reported, and the program ends).
bool open_call(Engine& engine, int32_t argc, CodeRef target);

// ---- Running ----

void run_thread(Engine& engine);

// The interpreter's steps of the run cycle, which the shell runs in order (shell/run_cycle.h).
// The frame time becomes `now`, unless the run is catching up: then it stands still, for half a
// second at most.
void cycle_clock(Engine& engine, uint32_t now);
// Every thread one turn, newest first, thread 0 last, then the ended threads are processed.
// kTurnLoad or kTurnRestart when a turn asked for one or no thread is left, else kTurnRun.
int32_t run_threads(Engine& engine);
// A due frame is left out while skipping, as the environment's AGGSKIP thins them.
bool frame_thinned(Engine& engine);
// The cycle's presses become pending on every thread; frames with a forward skip target for
// them (or for skipping) jump there.
void deliver_presses(Engine& engine, Presses presses);
// How long the cycle sleeps: 0 to 2 ms, up to the nearest deadline of a waiting thread.
uint32_t cycle_sleep_ms(Engine& engine);

// Reports a fault in the running bytecode and ends the thread as if its outermost function had
// returned.
void bytecode_fault(Engine& engine, const char* text);

}  // namespace vostel
