// The virtual machine: value stacks and call frames of the script threads, the fetch-and-dispatch
// loop, calls and returns between script functions, built-in calls, and the run cycle that the
// main loop repeats (every thread one turn, a frame when one is due, window messages, input
// events, a short sleep).
#pragma once

#include <cstdint>
#include <functional>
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

// What the run cycle asks of the subsystems that are built around the interpreter. Each hook
// left empty means "nothing there yet".
struct InterpHooks {
  // A frame is due (frame-rate limit); `force` is the force-frame flag.
  std::function<bool(Engine&, bool force)> frame_due;
  std::function<void(Engine&)> compose_frame;
  // Dispatches pending window messages.
  std::function<void(Engine&)> dispatch_messages;
  // Presses of decide (slot 130), cancel (131) and middle (136) younger than 60 ms; consumed.
  std::function<void(Engine&, bool& decide, bool& cancel, bool& middle)> take_presses;
  // The input slots of the main window: a slot held down; a press of the slot younger than
  // 60 ms of frame time (asking consumes it); a thread holds the input capture; the program is
  // paused (its window is not active).
  std::function<bool(Engine&, int32_t slot)> input_down;
  std::function<bool(Engine&, int32_t slot)> input_take_press;
  std::function<bool(Engine&)> input_captured;
  std::function<bool(Engine&)> paused;
  std::function<int32_t(Engine&)> frame_lock_count;
  std::function<void(Engine&)> menu_save_notification;
  std::function<bool(Engine&)> load_requested;
  // The line instruction of thread 0 (read marks) and of every thread (debugger).
  std::function<void(Engine&, int32_t line)> debugger_line;
  // Message text: kOpText appends, kOpShowText shows (true: run the instruction again next
  // cycle), kOpTextControl applies a control code with its values (first value first).
  std::function<bool(Engine&)> text_show;
  std::function<void(Engine&, std::string_view name, std::vector<ScriptValue>& values)>
      text_control;
  // The text speed that the message text set for the current page, or -1.
  std::function<int32_t(Engine&)> text_speed_override;
  // A master volume changed (0 music, 1 voice, 2 sound effects): playing streams follow.
  std::function<void(Engine&, int kind)> master_volume_changed;
  // A thread is reset: its text-output and click-area records go.
  std::function<void(Engine&, ScriptThread&)> thread_reset;
};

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
  std::string pending_text;  // message text waiting for the console
  InterpHooks hooks;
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
// Cycles until a load or restart is asked for: kTurnLoad or kTurnRestart.
int32_t run_cycle(Engine& engine);

// Reports a fault in the running bytecode and ends the thread as if its outermost function had
// returned.
void bytecode_fault(Engine& engine, const char* text);

}  // namespace vostel
