/*
 * Creates, finds, resets and frees script threads and moves them through their end states. The
 * list owns every thread through unique_ptr and keeps the newest at the front;
 * engine.interp.thread is a borrowed pointer, cleared when its thread is freed. Ending happens in
 * stages: thread_abort and threads_end_all only change states, and threads_process_states later
 * redirects frames to their exit targets, starts an exit handler or frees the thread. A running
 * thread whose parent is gone or not running is asked to end, and when thread 0 ends, every
 * running thread is asked to end.
 */
#include "script/thread.h"

#include <algorithm>
#include <climits>

#include "script/events.h"
#include "script/host.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Stack growth step and minimum stack size; also the initial reserve of the variable table.
constexpr size_t kStackStep = 256;

// The counter runs from 1 up to INT32_MAX, jumps to INT32_MIN, runs up to -3 and then restarts at
// 1, so -2, -1 and 0 are never handed out. Before the first wrap every id is new, so the list is
// searched only afterwards.
int32_t next_counter_id(ThreadList& list) {
  for (;;) {
    const int32_t id = list.next_id;
    if (list.next_id == -3) {
      list.next_id = 1;
      list.ids_wrapped = true;
    } else if (list.next_id == INT32_MAX) {
      list.next_id = INT32_MIN;
    } else {
      ++list.next_id;
    }
    if (!list.ids_wrapped || !list.find(id)) return id;
  }
}

void start_empty(ScriptThread& thread) {
  thread.depth = 0;
  thread.state = kThreadRunning;
  thread.frames.fill(CallFrame());
  // The stack only grows, so a reset keeps a larger stack as it is.
  if (thread.stack.size() < kStackStep) thread.stack.resize(kStackStep);
  thread.stack[0] = ScriptValue();
  // Slot 0 holds a blank value below frame 0, whose base and top both start at 1.
  thread.frames[0].base = 1;
  thread.frames[0].top = 1;
}

}  // namespace

ScriptThread* ThreadList::find(int32_t id) const {
  for (const auto& t : threads) {
    if (t->id == id) return t.get();
  }
  return nullptr;
}

bool ThreadList::alive(const ScriptThread* thread) const {
  for (const auto& t : threads) {
    if (t.get() == thread) return true;
  }
  return false;
}

ScriptThread& thread_create(Engine& engine, std::optional<int32_t> id) {
  ThreadList& list = engine.interp.threads;
  auto thread = std::make_unique<ScriptThread>();
  thread->id = id ? *id : next_counter_id(list);
  thread->variables.entries.reserve(kStackStep);
  start_empty(*thread);
  ScriptThread& out = *thread;
  // The new thread goes to the front, so it runs first in the next cycle. The returned reference
  // stays valid because moving the unique_ptr does not move the thread.
  list.threads.insert(list.threads.begin(), std::move(thread));
  return out;
}

ScriptThread* thread_switch(Engine& engine, ScriptThread* thread) {
  ScriptThread* previous = engine.interp.thread;
  engine.interp.thread = thread;
  return previous;
}

ScriptThread* thread_find(Engine& engine, int32_t id) { return engine.interp.threads.find(id); }

void thread_reset(Engine& engine, ScriptThread& thread) {
  // The frame top is clamped to the stack size before the used values are destroyed.
  const int32_t top =
      std::min<int32_t>(thread.frame().top, static_cast<int32_t>(thread.stack.size()));
  for (int32_t i = 0; i < top; ++i) value_destroy(thread.stack[static_cast<size_t>(i)]);
  events_release_thread(engine, thread.id);
  engine.host->thread_reset(engine, thread);
  thread.pending_decide = thread.pending_cancel = thread.pending_middle = false;
  start_empty(thread);
}

void thread_free(Engine& engine, ScriptThread& thread) {
  thread_reset(engine, thread);
  thread.variables.clear();
  Interp& in = engine.interp;
  // The current pointer is cleared before the owning entry is erased, so it never names freed
  // memory.
  if (in.thread == &thread) in.thread = nullptr;
  auto& threads = in.threads.threads;
  threads.erase(std::remove_if(threads.begin(), threads.end(),
                               [&](const auto& t) { return t.get() == &thread; }),
                threads.end());
}

void threads_free_all(Engine& engine) {
  while (!engine.interp.threads.threads.empty()) {
    // Frees from the back, oldest first; each thread_free erases its own entry, which shrinks the
    // list until the loop ends.
    thread_free(engine, *engine.interp.threads.threads.back());
  }
}

void threads_end_all(Engine& engine) {
  for (const auto& t : engine.interp.threads.threads) {
    if (t->state == kThreadRunning) t->state = kThreadEndAsked;
  }
  // turn_end marks the current turn as finished, as thread_abort also does.
  engine.interp.turn_end = kTurnFinished;
}

namespace {

// A thread whose frames are unwound: its exit handler runs in it from an empty frame 0, or it
// is freed.
void finish_unwound(Engine& engine, ScriptThread& t) {
  if (!t.exit_handler.address) {
    thread_free(engine, t);
    return;
  }
  // The handler's frame starts above the old top, with one blank slot between. For example, top 10
  // makes slot 10 blank and gives the handler base and top 11; a stack of size 11 would grow to
  // 267 first.
  const size_t entry = static_cast<size_t>(t.frame().top);
  if (t.stack.size() <= entry + 1) t.stack.resize(entry + 1 + kStackStep);
  t.stack[entry] = ScriptValue();  // the values below stay; freeing the thread destroys them
  const int32_t base = static_cast<int32_t>(entry) + 1;
  t.frames[0] = CallFrame();
  t.frames[0].base = base;
  t.frames[0].top = base;
  t.frames[0].code = t.exit_handler.address;
  t.frames[0].body = t.exit_handler.body;
  t.depth = 0;
  // The handler is cleared before it runs, so ending the thread again cannot start it a second
  // time.
  t.exit_handler = CodeRef();
  t.state = kThreadInExitHandler;
}

}  // namespace

void threads_process_states(Engine& engine) {
  Interp& in = engine.interp;
  // The loop works on a snapshot of pointers because thread_free erases list entries; alive skips
  // any thread already freed.
  std::vector<ScriptThread*> snapshot;
  for (const auto& t : in.threads.threads) snapshot.push_back(t.get());
  // Children end with their parents.
  for (ScriptThread* t : snapshot) {
    if (!t->has_parent || t->state != kThreadRunning) continue;
    const ScriptThread* parent = in.threads.find(t->parent_id);
    if (!parent || parent->state != kThreadRunning) t->state = kThreadEndAsked;
  }
  bool main_ended = false;
  for (ScriptThread* t : snapshot) {
    if (!in.threads.alive(t)) continue;
    switch (t->state) {
      case kThreadToFree:
        // The main thread ending, through freeing or an end request, only sets main_ended here.
        // The other threads are asked to end after this loop and so go through their states on the
        // next call.
        if (t->id == 0) main_ended = true;
        thread_free(engine, *t);
        break;
      case kThreadEndAsked: {
        if (t->id == 0) main_ended = true;
        bool any_exit = false;
        // Each frame with an exit_target is sent there with its wait cleared, and every other
        // frame gets null code. If no frame has a target, the thread goes straight to its exit
        // handler or is freed.
        for (int32_t d = 0; d <= t->depth; ++d) {
          CallFrame& f = t->frames[static_cast<size_t>(d)];
          if (f.exit_target) {
            f.code = f.exit_target;
            f.exit_target = nullptr;
            f.wait_until = 0;
            f.wait_aux = 0;
            any_exit = true;
          } else {
            f.code = nullptr;
          }
        }
        if (any_exit) {
          t->state = kThreadUnwinding;
        } else {
          finish_unwound(engine, *t);
        }
        break;
      }
      case kThreadUnwound:
        finish_unwound(engine, *t);
        break;
      default:
        break;
    }
  }
  if (main_ended) {
    in.main_thread_ended = true;
    for (const auto& t : in.threads.threads) {
      if (t->state == kThreadRunning) t->state = kThreadEndAsked;
    }
  }
}

void thread_abort(Engine& engine) {
  Interp& in = engine.interp;
  ScriptThread* t = in.thread;
  if (!t) return;
  // Moves the current thread one step along its end: running becomes end-asked, unwinding becomes
  // unwound, and a thread in its exit handler is freed at the next processing. Other states are
  // left unchanged.
  switch (t->state) {
    case kThreadRunning:
      t->state = kThreadEndAsked;
      break;
    case kThreadUnwinding:
      t->state = kThreadUnwound;
      break;
    case kThreadInExitHandler:
      t->state = kThreadToFree;
      break;
    default:
      break;
  }
  in.turn_end = kTurnFinished;
}

}  // namespace vostel
