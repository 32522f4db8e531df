/*
 * Holds the interpreter's stack and call mechanics and its run-cycle steps, all acting on the
 * thread that engine.interp.thread names. Built-ins read their arguments counting down from the
 * frame's top, and push results through push_slot, which grows the thread's stack 256 entries at a
 * time. open_call and pass_result move values between caller and callee frames at a call and at
 * its return. run_threads points engine.interp.thread at each live thread before execute runs it,
 * and the other cycle steps read the thread list, its frames' wait deadlines and skip targets.
 */
#include "script/interp.h"

#include <algorithm>

#include "common/encoding.h"
#include "resource/environment.h"
#include "script/exec.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/engine.h"

namespace vostel {
namespace {

constexpr size_t kStackStep = 256;

// Requires a current thread: every helper below dereferences it without a check.
ScriptThread& current(Engine& engine) { return *engine.interp.thread; }

// Makes room for one more value; the stack grows by 256 entries at a time.
ScriptValue& push_slot(Engine& engine) {
  ScriptThread& t = current(engine);
  CallFrame& f = t.frame();
  // Growing the vector moves its entries, so a reference from an earlier push_slot or builtin_arg
  // must not be held across a push.
  if (static_cast<size_t>(f.top) >= t.stack.size()) t.stack.resize(t.stack.size() + kStackStep);
  return t.stack[static_cast<size_t>(f.top++)];
}

}  // namespace

ScriptValue& stack_top(Engine& engine) {
  ScriptThread& t = current(engine);
  return t.stack[static_cast<size_t>(t.frame().top - 1)];
}

ScriptValue& builtin_arg(Engine& engine, int32_t i) {
  ScriptThread& t = current(engine);
  const CallFrame& f = t.frame();
  // Argument 1 is the topmost value, so the caller pushes the first argument last. Example: top 10
  // and base 7 give index 7 for i = 3, while i = 4 falls below the base and gets missing_arg.
  if (i < 1 || f.top - i < f.base) {
    // Damaged bytecode can call with fewer arguments than the built-in reads.
    engine.interp.missing_arg = ScriptValue();
    // It is emptied on every use, because a handler gets a writable reference and may have changed
    // it.
    return engine.interp.missing_arg;
  }
  return t.stack[static_cast<size_t>(f.top - i)];
}

void push_int(Engine& engine, int32_t v) { push_slot(engine) = ScriptValue::of_int(v); }

int32_t builtin_int(Engine& engine, int32_t i) {
  const ScriptValue& v = builtin_arg(engine, i);
  return v.type == kTypeInt ? v.i : v.type == kTypeFloat ? float_to_int(v.f) : 0;
}

float builtin_float(Engine& engine, int32_t i) {
  const ScriptValue& v = builtin_arg(engine, i);
  return v.type == kTypeFloat ? v.f : v.type == kTypeInt ? static_cast<float>(v.i) : 0.0f;
}

bool return_int(Engine& engine, int32_t v) {
  push_int(engine, v);
  return true;
}

void push_float(Engine& engine, float v) { push_slot(engine) = ScriptValue::of_float(v); }

void push_string(Engine& engine, std::string_view text) {
  ScriptValue v;
  v.type = kTypeString;
  v.s = string_from(engine, text);
  push_owned(engine, v);
}

void push_value(Engine& engine, const ScriptValue& v) {
  value_ref(v);
  push_owned(engine, v);
}

void push_owned(Engine& engine, ScriptValue v) {
  // Every value on a stack is marked local, whatever scope the copy came from.
  v.scope = kScopeLocal;
  push_slot(engine) = v;
}

void pop(Engine& engine) {
  ScriptThread& t = current(engine);
  CallFrame& f = t.frame();
  // An empty frame stack is left as it is, so a pop never reaches into the caller's values.
  if (f.top <= f.base) return;
  value_destroy(t.stack[static_cast<size_t>(--f.top)]);
}

void set_turn_end(Engine& engine, int32_t code) { engine.interp.turn_end = code; }

uint32_t frame_time(const Engine& engine) { return engine.interp.frame_time; }

bool open_call(Engine& engine, int32_t argc, CodeRef target) {
  ScriptThread& t = current(engine);
  // Example: argc 2, arguments at 3 and 4, top 5. The count goes to 5, the callee's base and top
  // become 6, and the caller's top drops to 3, below the arguments.
  push_int(engine, argc);
  if (t.depth + 1 >= kFrameCount) {
    retry_or_quit_box(engine, sjis("スタックオーバーフロー : ネストが深すぎます"));
    end_program(engine, -1);
  }
  CallFrame& caller = t.frame();
  CallFrame& callee = t.frames[static_cast<size_t>(t.depth + 1)];
  callee = CallFrame();
  callee.base = caller.top;
  callee.top = caller.top;
  callee.code = caller.code;
  callee.body = caller.body;
  callee.line = caller.line;
  caller.top -= argc + 1;
  ++t.depth;
  if (target.address) {
    callee.code = target.address;
    callee.body = target.body;
  } else {
    // Nothing to run: the frame is abandoned and unwinds at once.
    callee.code = nullptr;
  }
  return true;
}

void call_function(Engine& engine, uint32_t hash, int32_t argc) {
  // Clears the caller's discard flag, because the function's result has to stay on the caller's
  // stack.
  current(engine).frame().discard = 0;
  open_call(engine, argc, module_find_function(engine, hash));
}

// Passes a callee's result to a caller whose stack ends at `c` (Algorithms of return): the
// values c .. t-1 go, the topmost becomes the result unless it is dropped.
void pass_result(ScriptThread& thread, int32_t c, int32_t t, bool discard) {
  auto& stack = thread.stack;
  // Example: c 3 and t 3, kept. Nothing is destroyed, slot 3 becomes an empty value and the top
  // becomes 4, so the caller always finds one result.
  if (discard || t <= c) {
    for (int32_t i = c; i < t; ++i) value_destroy(stack[static_cast<size_t>(i)]);
    thread.frame().top = c;
    if (!discard) {
      stack[static_cast<size_t>(c)] = ScriptValue();
      thread.frame().top = c + 1;
    }
    return;
  }
  // Example: c 3 and t 6. Slots 3 and 4 are destroyed and the value in 5 moves to 3 without a
  // reference change. Slot 5 is emptied so that the value is not destroyed twice, and the top
  // becomes 4.
  for (int32_t i = c; i < t - 1; ++i) value_destroy(stack[static_cast<size_t>(i)]);
  if (t - 1 != c) {
    stack[static_cast<size_t>(c)] = stack[static_cast<size_t>(t - 1)];
    stack[static_cast<size_t>(t - 1)] = ScriptValue();
  }
  thread.frame().top = c + 1;
}

void bytecode_fault(Engine& engine, const char* text) {
  script_error(engine, text);
  thread_abort(engine);
}

void run_thread(Engine& engine) {
  Interp& in = engine.interp;
  ScriptThread* thread = in.thread;
  // Nothing runs when there is no current thread or it was freed since the snapshot.
  if (!thread || !in.threads.alive(thread)) return;
  // Reset before each turn, so a request left by the previous thread's turn does not carry over.
  in.turn_end = kTurnRun;
  execute(engine);
  // The thread may have been freed during execute, hence the alive check before its state is read.
  // When thread 0 ends, the run restarts.
  if (in.threads.alive(thread) && thread->state == kThreadToFree) {
    if (thread->id == 0) in.turn_end = kTurnRestart;
    thread_free(engine, *thread);
  }
}

namespace {

int32_t frame_skip_divisor(Engine& engine) {
  Interp& in = engine.interp;
  // Negative means AGGSKIP has not been read yet. AGGSKIP 1 gives 2, 2 gives 3, 3 or more gives 4,
  // and 0 or less turns thinning off.
  if (in.frame_skip_divisor < 0) {
    const int32_t v = env_int(engine, EnvKey::kAggSkip);
    in.frame_skip_divisor = v <= 0 ? 0 : v == 1 ? 2 : v == 2 ? 3 : 4;
  }
  return in.frame_skip_divisor;
}

std::vector<ScriptThread*> snapshot(const Interp& in) {
  // Pointers are copied so that threads made or freed during a turn do not disturb the loop.
  // Threads made during a turn wait for the next cycle, and freed ones are skipped by the alive
  // check.
  std::vector<ScriptThread*> out;
  out.reserve(in.threads.threads.size());
  for (const auto& t : in.threads.threads) out.push_back(t.get());
  return out;
}

// A skip target of a frame is taken: the frame jumps, its targets and wait are cleared.
void take_skip(ScriptThread& t, int32_t d, uint8_t* target) {
  CallFrame& f = t.frames[static_cast<size_t>(d)];
  f.code = target;
  // All three targets are cleared, so a frame jumps at most once per delivery.
  f.skip_decide = f.skip_cancel = f.skip_middle = nullptr;
  f.wait_until = 0;
  // Pending presses are cleared only when the jumping frame is the innermost one.
  if (d == t.depth) t.pending_decide = t.pending_cancel = t.pending_middle = false;
}

}  // namespace

void cycle_clock(Engine& engine, uint32_t now) {
  Interp& in = engine.interp;
  if (in.catch_up) {
    // Time stands still while catching up, but never for more than half a second.
    const int32_t distance = static_cast<int32_t>(now - in.frame_time);
    if (distance > 500 || distance < -500) in.catch_up = false;
  } else {
    in.frame_time = now;
  }
}

int32_t run_threads(Engine& engine) {
  Interp& in = engine.interp;
  const std::vector<ScriptThread*> threads = snapshot(in);
  // When no thread is left, the run restarts.
  if (threads.empty()) return kTurnRestart;
  for (ScriptThread* t : threads) {
    if (!in.threads.alive(t)) continue;
    in.thread = t;
    run_thread(engine);
    // A load or a restart ends the cycle at once, and the remaining threads get no turn this
    // cycle.
    if (in.turn_end == kTurnLoad || in.turn_end == kTurnRestart) return in.turn_end;
  }
  // Threads that have ended, and children whose parent is gone or not running, are processed only
  // when at least one such thread exists.
  bool any_ending = false;
  for (const auto& t : in.threads.threads) {
    if (t->state != kThreadRunning) any_ending = true;
    if (t->has_parent) {
      const ScriptThread* parent = in.threads.find(t->parent_id);
      if (!parent || parent->state != kThreadRunning) any_ending = true;
    }
  }
  if (any_ending) threads_process_states(engine);
  return kTurnRun;
}

bool frame_thinned(Engine& engine) {
  const int32_t divisor = frame_skip_divisor(engine);
  // Example: divisor 3 while skipping. Frame counters 6 and 9 are drawn, 7 and 8 are left out.
  return divisor != 0 && skipping_now(engine) && engine.interp.frame_counter % divisor != 0;
}

void deliver_presses(Engine& engine, Presses presses) {
  Interp& in = engine.interp;
  const bool decide = presses.decide;
  const bool cancel = presses.cancel;
  const bool middle = presses.middle;
  const bool skip = skipping_now(engine);
  for (ScriptThread* t : snapshot(in)) {
    // Presses become pending on every thread, even on one without any skip target.
    t->pending_decide |= decide;
    t->pending_cancel |= cancel;
    t->pending_middle |= middle;
    // Skipping alone also takes the decide targets, so a skip jumps like a decide press.
    if (!(decide || cancel || middle || skip)) continue;
    for (int32_t d = 0; d <= t->depth; ++d) {
      CallFrame& f = t->frames[static_cast<size_t>(d)];
      // Only forward jumps: a target behind the frame's code is not taken.
      if ((decide || skip) && f.skip_decide > f.code) take_skip(*t, d, f.skip_decide);
      // After one jump the frame's targets are null and the later tests fail, so decide wins over
      // cancel, and cancel over middle.
      if (cancel && f.skip_cancel > f.code) take_skip(*t, d, f.skip_cancel);
      if (middle && f.skip_middle > f.code) take_skip(*t, d, f.skip_middle);
    }
  }
}

uint32_t cycle_sleep_ms(Engine& engine) {
  Interp& in = engine.interp;
  // Two ms when no thread has a deadline, including when there are no threads.
  int64_t sleep = 2;
  for (const auto& t : in.threads.threads) {
    const int32_t until = t->frame().wait_until;
    // A thread that is not waiting needs a turn at once.
    if (until == 0) return 0;
    // Minus one is a wait without a deadline, which does not bound the sleep.
    if (until == -1) continue;
    sleep = std::min<int64_t>(sleep, static_cast<int64_t>(static_cast<uint32_t>(until)) -
                                         static_cast<int64_t>(in.frame_time));
  }
  // Example: frame time 1000 with deadlines 1001 and 990 gives 1 and then minus 10, which clamps
  // to 0.
  return static_cast<uint32_t>(std::max<int64_t>(sleep, 0));
}

}  // namespace vostel
