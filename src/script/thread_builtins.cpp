/*
 * Provides the script built-ins for starting and ending threads, registering and sending events,
 * reading the clock and waiting. Arguments are numbered from the top of the caller's stack down,
 * so argument 1 is the topmost value. The wait built-ins run again on every call until they
 * finish. A frame's `wait_until` of 0 means the frame is not waiting: the first call stores a
 * non-zero mark or deadline and returns false. A later call that sees the wait end goes through
 * `finish`, which clears the mark and returns the result. The built-ins are listed in `kRows` and
 * handed out by `thread_builtins`.
 */
#include "script/thread_builtins.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "resource/environment.h"
#include "script/builtin_rows.h"
#include "script/events.h"
#include "script/host.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// `deadline_passed` treats a deadline more than this far ahead as already reached, so a clock that
// jumps backwards cannot hold a wait for good.
constexpr int64_t kClockJump = 43200000;  // 12 hours
// Input slots of the main window that the waits look at.
constexpr int32_t kSlotPageUp = 33;    // also the mouse wheel turned forward
constexpr int32_t kSlotPageDown = 34;  // also the wheel turned backward
// Decide, cancel and middle are read as held only in release_wait; click waits take their presses
// from the thread's pending flags instead.
constexpr int32_t kSlotDecide = 130;
constexpr int32_t kSlotCancel = 131;
constexpr int32_t kSlotMiddle = 136;
constexpr int32_t kSlotExtra = 147;

CallFrame& frame(Engine& engine) { return engine.interp.thread->frame(); }
// The frame time is cut to 32 bits, so every comparison below works on wrapped differences cast
// back to int32_t rather than on raw values.
int32_t now(Engine& engine) { return static_cast<int32_t>(frame_time(engine)); }

bool take_press(Engine& engine, int32_t slot) {
  return engine.host->input_take_press(engine, slot);
}

bool held(Engine& engine, int32_t slot) { return engine.host->input_down(engine, slot); }

// ---- Threads ----

bool start(Engine& engine, const BuiltinCall& call, bool child) {
  const auto hash = static_cast<uint32_t>(builtin_int(engine, 1));
  // Resolved in the caller's module first, as a call from there would be.
  const CodeRef target = module_find_function(engine, hash);
  // A reference is kept because `thread_create` does not make the new thread current; the switch
  // below does.
  ScriptThread& caller = *engine.interp.thread;
  ScriptThread& fresh = thread_create(engine, std::nullopt);
  if (child) {
    fresh.has_parent = true;
    fresh.parent_id = caller.id;
  }
  fresh.frames[0].code = target.address;
  fresh.frames[0].body = target.body;
  // The further arguments, in their stack order, then their count: as after a call.
  thread_switch(engine, &fresh);
  // Copies arguments argc down to 2, the deepest first, so their order on the new stack matches
  // the caller's. With argc 3 it pushes argument 3, then argument 2, then the count 2. Argument 1,
  // the function hash, is not passed on.
  for (int32_t i = call.argc; i >= 2; --i) {
    const CallFrame& f = caller.frame();
    push_value(engine, caller.stack[static_cast<size_t>(f.top - i)]);
  }
  push_int(engine, call.argc - 1);
  // Moving base up to top leaves the copied values and the count just below the new frame, as
  // after a call.
  fresh.frames[0].base = fresh.frames[0].top;
  // The switch back comes before return_int so the new thread's id is pushed on the caller's
  // stack.
  thread_switch(engine, &caller);
  return return_int(engine, fresh.id);
}

}  // namespace

namespace builtin {

bool thread_start(Engine& e, const BuiltinCall& c) { return start(e, c, false); }
bool thread_start_child(Engine& e, const BuiltinCall& c) { return start(e, c, true); }

bool thread_end(Engine& engine, const BuiltinCall& call) {
  ScriptThread& current = *engine.interp.thread;
  // With no argument the calling thread ends itself.
  const int32_t id = call.argc > 0 ? builtin_int(engine, 1) : current.id;
  if (id == 0) {
    script_error(engine, sjis("thread(0)の終了には$system_end()を使用してください"));
    return return_int(engine, 0);
  }
  // Ending itself also closes the current turn as finished.
  if (id == current.id) set_turn_end(engine, kTurnFinished);
  if (ScriptThread* target = thread_find(engine, id)) {
    // A running thread is only asked to end. A thread in another state is marked to be freed only
    // when it is the current one; otherwise it is left as it is, as is an unknown id.
    if (target->state == kThreadRunning) {
      target->state = kThreadEndAsked;
    } else if (target == &current) {
      target->state = kThreadToFree;
    }
  }
  return return_int(engine, 0);
}

int32_t thread_exists(Engine& e, int32_t id) { return thread_find(e, id) ? 1 : 0; }

void thread_exit_handler(Engine& e, int32_t function) {
  e.interp.thread->exit_handler = module_find_function(e, static_cast<uint32_t>(function));
}

// With no argument all threads end. A non-zero flag also keeps sound once, and only a flag of 0 or
// more ends the threads. So 1 does both, 0 only ends them, and -1 only keeps sound.
bool restart(Engine& engine, const BuiltinCall& call) {
  if (call.argc == 0) {
    threads_end_all(engine);
    return return_int(engine, 0);
  }
  const int32_t flag = builtin_int(engine, 1);
  if (flag != 0) engine.interp.keep_sound_once = true;
  if (flag >= 0) threads_end_all(engine);
  return return_int(engine, 0);
}

void restart_module(Engine& engine, std::string_view module) {
  // The module name is stored before the threads are ended.
  engine.interp.start_module_override = std::string(module);
  threads_end_all(engine);
}

// ---- Events ----

void event_add(Engine& engine, std::string_view event, int32_t function) {
  const uint32_t hash = name_hash(event);
  vostel::event_add(engine, hash, module_find_function(engine, static_cast<uint32_t>(function)));
}

// Same as event_add; event_add_head differs only in calling vostel::event_add_head.
void event_add_tail(Engine& e, std::string_view event, int32_t function) {
  builtin::event_add(e, event, function);
}

void event_add_head(Engine& engine, std::string_view event, int32_t function) {
  const uint32_t hash = name_hash(event);
  vostel::event_add_head(engine, hash,
                         module_find_function(engine, static_cast<uint32_t>(function)));
}

}  // namespace builtin

namespace {

// Takes the first `consumed` arguments off the stack (returned first argument first) and moves
// the further ones into `values`, keeping their stack order.
std::vector<ScriptValue> take_arguments(Engine& engine, int32_t argc, int32_t consumed,
                                        std::vector<ScriptValue>& values) {
  std::vector<ScriptValue> first;
  ScriptThread& t = *engine.interp.thread;
  CallFrame& f = t.frame();
  // `have` is capped at the frame's depth, so missing arguments are never read from below the
  // frame's base.
  const int32_t have = std::min(argc, f.top - f.base);
  for (int32_t i = 1; i <= std::min(consumed, have); ++i) {
    ScriptValue& v = t.stack[static_cast<size_t>(f.top - i)];
    first.push_back(v);
    // Each slot is reset to an integer 0 so that the stack no longer owns the moved value; the
    // caller must destroy everything returned.
    v = ScriptValue();
  }
  // With argc 4 and consumed 1, `first` gets argument 1 and `values` gets arguments 4, 3 and 2 in
  // that order.
  for (int32_t i = have; i > consumed; --i) {
    ScriptValue& v = t.stack[static_cast<size_t>(f.top - i)];
    values.push_back(v);
    v = ScriptValue();
  }
  f.top -= have;
  return first;
}

}  // namespace

namespace builtin {

bool event_send(Engine& engine, const BuiltinCall& call) {
  std::vector<ScriptValue> values;
  std::vector<ScriptValue> first = take_arguments(engine, call.argc, 1, values);
  // A missing name is sent as the hash of the empty text.
  const uint32_t event = first.empty() ? name_hash("") : name_hash(as_text(first[0]));
  if (!call.discard) push_int(engine, 0);
  vostel::event_send(engine, event, values);
  // The values were moved off the stack, so their counts are released here once the send is done.
  for (ScriptValue& v : first) value_destroy(v);
  for (ScriptValue& v : values) value_destroy(v);
  return true;
}

bool event_send_thread(Engine& engine, const BuiltinCall& call) {
  std::vector<ScriptValue> values;
  std::vector<ScriptValue> first = take_arguments(engine, call.argc, 2, values);
  // An absent id or -1 sends to the current thread; an id that is not an integer becomes thread 0.
  int32_t id = first.empty() ? -1 : (first[0].type == kTypeInt ? first[0].i : 0);
  if (id == -1) id = engine.interp.thread->id;
  const uint32_t event = first.size() < 2 ? name_hash("") : name_hash(as_text(first[1]));
  if (!call.discard) push_int(engine, 0);
  event_send_to_thread(engine, id, event, values);
  for (ScriptValue& v : first) value_destroy(v);
  for (ScriptValue& v : values) value_destroy(v);
  return true;
}

// ---- Timers and waits ----

int32_t timer_get(Engine& e) { return now(e); }

int32_t timer_ratio(Engine& engine, int32_t start_time, int32_t duration, int32_t value) {
  if (duration <= 0) return value;
  // The difference is taken in 32 bits so a wrapped clock still gives a small distance, which is
  // made positive and capped at `duration`. Example: value 255, duration 1000, started 500 ms ago
  // gives 255 * 500 / 1000 = 127.
  const int64_t elapsed = std::llabs(int64_t{static_cast<int32_t>(now(engine) - start_time)});
  const int64_t r = int64_t{value} * std::min<int64_t>(elapsed, duration) / duration;
  return static_cast<int32_t>(r);
}

}  // namespace builtin

namespace {

bool finish(Engine& engine, int32_t result) {
  CallFrame& f = frame(engine);
  // Resetting to 0 lets the next wait built-in run in this frame start a fresh wait.
  f.wait_until = 0;
  f.wait_aux = 0;
  return return_int(engine, result);
}

}  // namespace

namespace builtin {

bool time_wait(Engine& engine, const BuiltinCall&) {
  CallFrame& f = frame(engine);
  Interp& in = engine.interp;
  if (f.wait_until == 0) {
    const int32_t t = builtin_int(engine, 1);
    if (t >= 0) {
      // A wait of 0 can also ask, through the environment, to skip composing a frame in the
      // meantime.
      f.wait_until = now(engine) + t;
      if (t == 0 && env_int(engine, EnvKey::kNoUpdateOnWait0) != 0) in.catch_up = true;
    } else if (t == -2) {
      // Ends in the next cycle without a frame being composed.
      f.wait_until = now(engine) - 2;
      in.catch_up = true;
    } else {
      // Any other negative time waits until the thread leaves the running state, which thread_end
      // brings about.
      f.wait_until = -1;  // until the thread is asked to end
    }
    if (f.wait_until == 0) f.wait_until = 1;  // 0 is "not waiting"
    return false;
  }
  if (f.wait_until == -1) {
    // thread_end turns kThreadRunning into kThreadEndAsked, which ends this wait with 0.
    if (in.thread->state == kThreadRunning) return false;
    return finish(engine, 0);
  }
  if (!deadline_passed(frame_time(engine), f.wait_until)) return false;
  in.catch_up = false;
  return finish(engine, 0);
}

bool time_wait_from(Engine& engine, const BuiltinCall&) {
  CallFrame& f = frame(engine);
  if (f.wait_until == 0) {
    int32_t base = builtin_int(engine, 1);
    const int32_t interval = builtin_int(engine, 2);
    const int64_t distance = std::llabs(int64_t{static_cast<int32_t>(now(engine) - base)});
    // A base 10 or more intervals away from now, in either direction, is dropped and timing
    // restarts from now. With interval 16, a base 200 ms old gives 200 >= 160, so the deadline
    // becomes now + 16.
    if (distance >= 10 * int64_t{interval}) base = now(engine);
    f.wait_until = base + interval;
    if (f.wait_until == 0) f.wait_until = 1;
    return false;
  }
  if (!deadline_passed(frame_time(engine), f.wait_until)) return false;
  int32_t result = f.wait_until;
  // A loop that passes the result back as its base never falls more than 10 ms behind.
  if (static_cast<int32_t>(now(engine) - result) > 10) result = now(engine) - 10;
  return finish(engine, result);
}

bool frame_wait(Engine& engine, const BuiltinCall& call) {
  CallFrame& f = frame(engine);
  Interp& in = engine.interp;
  if (f.wait_until == 0) {
    // It records the time and the frame count so that the wait needs both a later millisecond and
    // a new frame.
    f.wait_until = now(engine);
    f.wait_aux = static_cast<int32_t>(in.frame_counter);
    const bool no_redraw = call.argc >= 2 && builtin_int(engine, 2) != 0;
    if (!no_redraw) in.force_frame = true;
    return false;
  }
  // A paused host ends the wait at once with 0.
  if (engine.host->paused(engine)) return finish(engine, 0);
  // It waits while the clock has not moved past the recorded time.
  if (static_cast<int32_t>(f.wait_until - now(engine)) >= 0) return false;
  // Time passed but no frame was counted, so it restarts the time check from now and keeps
  // waiting.
  if (static_cast<int32_t>(in.frame_counter) == f.wait_aux) {
    f.wait_until = now(engine);
    return false;
  }
  return finish(engine, 0);
}

}  // namespace builtin

namespace {

// Bits of the events a click wait answers: decide, cancel, middle, then Page Up, Page Down and
// the extra button pressed in the last 60 ms.
int32_t click_bits(Engine& engine) {
  const ScriptThread& t = *engine.interp.thread;
  int32_t bits =
      (t.pending_decide ? 1 : 0) | (t.pending_cancel ? 2 : 0) | (t.pending_middle ? 4 : 0);
  // Example: a pending decide and a Page Down press give 1 | 16 = 17.
  if (take_press(engine, kSlotPageUp)) bits |= 8;
  if (take_press(engine, kSlotPageDown)) bits |= 16;
  if (take_press(engine, kSlotExtra)) bits |= 32;
  return bits;
}

void clear_pending(Engine& engine) {
  ScriptThread& t = *engine.interp.thread;
  t.pending_decide = t.pending_cancel = t.pending_middle = false;
}

}  // namespace

namespace builtin {

bool click_wait(Engine& engine, const BuiltinCall&) {
  CallFrame& f = frame(engine);
  if (f.wait_until == 0) {
    // The first call takes and drops whatever these three slots report now, so that only later
    // presses end the wait.
    take_press(engine, kSlotPageUp);
    take_press(engine, kSlotPageDown);
    take_press(engine, kSlotExtra);
  }
  const int32_t bits = click_bits(engine);
  if (bits != 0) {
    // Pending flags are cleared only when the wait ends, so they can build up across calls until
    // then.
    clear_pending(engine);
    return finish(engine, bits);
  }
  // The stored value only marks the frame as waiting and is never compared as a deadline; the next
  // call skips the first-call step.
  f.wait_until = now(engine) + 1;
  if (f.wait_until == 0) f.wait_until = 1;
  return false;
}

// It shares click_bits, so each query also calls take_press on the Page Up, Page Down and extra
// slots.
int32_t click_state(Engine& e) { return click_bits(e); }

bool release_wait(Engine& engine, const BuiltinCall&) {
  CallFrame& f = frame(engine);
  if (held(engine, kSlotDecide) || held(engine, kSlotCancel) || held(engine, kSlotMiddle) ||
      held(engine, kSlotExtra)) {
    f.wait_until = now(engine) + 1;
    if (f.wait_until == 0) f.wait_until = 1;
    return false;
  }
  // Clearing after the release keeps presses recorded during the hold from ending a following
  // click_wait.
  clear_pending(engine);
  return finish(engine, 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // threads
    BUILTIN(thread_start),
    BUILTIN(thread_start_child),
    BUILTIN(thread_end),
    BUILTIN(thread_exists),
    BUILTIN(thread_exit_handler),
    BUILTIN(restart),
    BUILTIN(restart_module),
    // events
    BUILTIN(event_add),
    BUILTIN(event_add_tail),
    BUILTIN(event_add_head),
    BUILTIN(event_send),
    BUILTIN(event_send_thread),
    // timers and waits
    BUILTIN(timer_get),
    BUILTIN(timer_ratio),
    BUILTIN(time_wait),
    BUILTIN(time_wait_from),
    BUILTIN(frame_wait),
    BUILTIN(click_wait),
    BUILTIN(click_state),
    BUILTIN(release_wait),
};
// The rows are checked at compile time.
static_assert(builtin_rows_valid(kRows));

}  // namespace

bool deadline_passed(uint32_t now_ms, int32_t deadline) {
  // The distance from now to the deadline is taken as a wrapped 32-bit difference. With now
  // 4294967290 and deadline 10, ahead is 16, so the deadline has not passed. Anything at or below
  // 0, or above 12 hours, counts as reached.
  const int64_t ahead = static_cast<int32_t>(static_cast<uint32_t>(deadline) - now_ms);
  return ahead <= 0 || ahead > kClockJump;
}

std::span<const BuiltinDef> thread_builtins() { return kRows; }

}  // namespace vostel
