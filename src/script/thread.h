// Script threads: co-operative records inside the interpreter, each with its own value stack,
// 256 call frames and thread variables. The run cycle gives every thread one turn per cycle,
// newest first, thread 0 last.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "script/module.h"
#include "script/value.h"
#include "script/variables.h"

namespace vostel {

struct Engine;

inline constexpr int kFrameCount = 256;

// Frame states of `read_marks`: not looked up yet, looked up and none; else a record handle.
inline constexpr int32_t kReadMarksUnknown = 0;
inline constexpr int32_t kReadMarksNone = -1;

struct CallFrame {
  uint8_t* code = nullptr;  // next instruction; null: abandoned, unwound at the next return
  int32_t base = 0;         // stack index of local slot 0
  int32_t top = 0;          // values on the stack while this frame runs
  int32_t discard = 0;      // set by a call from this frame: 1 = drop the callee's result
  int32_t line = 0;
  uint8_t* skip_decide = nullptr;
  uint8_t* skip_cancel = nullptr;
  uint8_t* skip_middle = nullptr;
  uint8_t* break_target = nullptr;
  uint8_t* exit_target = nullptr;
  uint32_t click_handlers[4] = {0, 0, 0, 0};  // decide, cancel, middle, wheel
  int32_t read_marks = kReadMarksUnknown;
  int32_t wait_until = 0;  // 0 not waiting, -1 without deadline, else a frame time
  int32_t wait_aux = 0;
  // The body `code` runs in (not part of the engine's frame; kept for bounds checks).
  Body* body = nullptr;
};

enum ThreadState : int32_t {
  kThreadRunning = 0,
  kThreadEndAsked = 1,
  kThreadUnwinding = 2,
  kThreadUnwound = 3,
  kThreadInExitHandler = 4,
  kThreadToFree = -1,
};

struct ScriptThread {
  int32_t depth = 0;
  int32_t id = 0;
  VariableTable variables;
  std::vector<ScriptValue> stack;  // size() is the capacity; frame tops count the used part
  int32_t parent_id = 0;
  bool has_parent = false;
  std::array<CallFrame, kFrameCount> frames{};
  CodeRef exit_handler;
  int32_t state = kThreadRunning;
  bool pending_decide = false;
  bool pending_cancel = false;
  bool pending_middle = false;

  CallFrame& frame() { return frames[static_cast<size_t>(depth)]; }
};

struct ThreadList {
  // Front first: the newest thread runs first.
  std::vector<std::unique_ptr<ScriptThread>> threads;
  int32_t next_id = 1;
  bool ids_wrapped = false;  // after -3 the counter starts again at 1 and skips living ids
  ScriptThread* find(int32_t id) const;
  bool alive(const ScriptThread* thread) const;
};

// Creates a thread at the front of the list, with the given id or the counter's next one.
ScriptThread& thread_create(Engine& engine, std::optional<int32_t> id);
// Makes a thread current; returns the previous one.
ScriptThread* thread_switch(Engine& engine, ScriptThread* thread);
ScriptThread* thread_find(Engine& engine, int32_t id);
// Discards frames, stack values and the thread's event handlers; the thread starts empty.
void thread_reset(Engine& engine, ScriptThread& thread);
void thread_free(Engine& engine, ScriptThread& thread);
void threads_free_all(Engine& engine);
// Every running thread is asked to end; the current turn ends.
void threads_end_all(Engine& engine);
// The end-of-turn processing of thread states (ending, unwinding, exit handlers, freeing).
void threads_process_states(Engine& engine);
// Ends the current thread's turn as if its outermost function had returned (after a fault in
// its bytecode).
void thread_abort(Engine& engine);

}  // namespace vostel
