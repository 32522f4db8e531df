/*
 * Keeps the engine's list of event handlers and opens them in script threads. Each entry records
 * the thread that was current when it was added; sending switches to a thread, pushes the values,
 * opens a call to the handler and switches back, so the handler runs when that thread next
 * executes. event_send prunes entries whose thread no longer exists, and the release functions
 * prune by thread or by pass, keeping permanent entries, or clear everything. Pruning by thread is
 * skipped while no_free is set.
 */
#include "script/events.h"

#include <algorithm>

#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Opens a frame for the handler on top of what the thread is doing; its result is dropped.
void run_in_thread(Engine& engine, ScriptThread& thread, const CodeRef& handler,
                   std::span<const ScriptValue> values) {
  ScriptThread* const sender = thread_switch(engine, &thread);
  // Marks the frame the handler returns into so that its result is dropped instead of being left
  // on that thread's stack.
  thread.frame().discard = 1;
  for (const ScriptValue& v : values) push_value(engine, v);
  open_call(engine, static_cast<int32_t>(values.size()), handler);
  thread_switch(engine, sender);
}

}  // namespace

void event_add(Engine& engine, uint32_t event_hash, CodeRef handler) {
  engine.events->handlers.push_back({engine.interp.thread->id, false, event_hash, handler});
}

void event_add_head(Engine& engine, uint32_t event_hash, CodeRef handler) {
  auto& list = engine.events->handlers;
  list.insert(list.begin(), {engine.interp.thread->id, false, event_hash, handler});
}

void event_send(Engine& engine, uint32_t event_hash, std::span<const ScriptValue> values) {
  Events& events = *engine.events;
  for (size_t i = 0; i < events.handlers.size();) {
    // A copy, so the entry's fields stay usable even if the list changes while the handler is
    // opened.
    const EventHandler r = events.handlers[i];
    if (r.event_hash != event_hash) {
      ++i;
      continue;
    }
    ScriptThread* thread = thread_find(engine, r.thread_id);
    if (!thread) {
      if (!r.permanent && !events.no_free) {
        // The erase shifts the next entry into slot i, so i is not advanced.
        events.handlers.erase(events.handlers.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      ++i;
      continue;
    }
    run_in_thread(engine, *thread, r.handler, values);
    ++i;
  }
}

void event_send_to_thread(Engine& engine, int32_t thread_id, uint32_t event_hash,
                          std::span<const ScriptValue> values) {
  const auto& handlers = engine.events->handlers;
  // Goes from the last entry to the first, and every matching handler is opened in thread_id
  // whichever thread registered it.
  for (size_t i = handlers.size(); i-- > 0;) {
    if (handlers[i].event_hash != event_hash) continue;
    ScriptThread* thread = thread_find(engine, thread_id);
    if (!thread) continue;
    const CodeRef handler = handlers[i].handler;
    run_in_thread(engine, *thread, handler, values);
  }
}

void events_release_thread(Engine& engine, int32_t thread_id) {
  Events& events = *engine.events;
  if (events.no_free) return;
  auto& list = events.handlers;
  list.erase(std::remove_if(
                 list.begin(), list.end(),
                 [&](const EventHandler& r) { return r.thread_id == thread_id && !r.permanent; }),
             list.end());
}

void events_release_pass(Engine& engine) {
  auto& list = engine.events->handlers;
  list.erase(
      std::remove_if(list.begin(), list.end(), [](const EventHandler& r) { return !r.permanent; }),
      list.end());
}

void events_release_all(Engine& engine) { engine.events->handlers.clear(); }

void events_make_permanent(Engine& engine) {
  for (EventHandler& r : engine.events->handlers) r.permanent = true;
}

}  // namespace vostel
