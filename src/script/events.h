// Script events: handlers registered by event name in a thread, run inside that thread on top of
// whatever it is doing when the event is sent. The engine raises events too (the start of a pass,
// system requests, the message console, the mouse tracker).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "script/module.h"
#include "script/value.h"

namespace vostel {

struct Engine;

struct EventHandler {
  int32_t thread_id = 0;
  bool permanent = false;  // made during the initialiser: survives pass resets
  uint32_t event_hash = 0;
  CodeRef handler;
};

struct Events {
  std::vector<EventHandler> handlers;  // in list order, first to last
  bool no_free = false;                // set while the initialiser runs
};

// Registers a handler of the current thread at the end (or the front) of the list.
void event_add(Engine& engine, uint32_t event_hash, CodeRef handler);
void event_add_head(Engine& engine, uint32_t event_hash, CodeRef handler);
// Runs every handler of the event in the thread that registered it, first to last, each with
// copies of `values` in stack order (the last value becomes the handler's first argument).
// Handlers of threads that are gone are dropped (unless permanent or while no-free). The
// handlers run when their threads next get a turn.
void event_send(Engine& engine, uint32_t event_hash, std::span<const ScriptValue> values);
// Runs the event's handlers (last to first, whoever registered them) in one thread.
void event_send_to_thread(Engine& engine, int32_t thread_id, uint32_t event_hash,
                          std::span<const ScriptValue> values);
void events_release_thread(Engine& engine, int32_t thread_id);
void events_release_pass(Engine& engine);
void events_release_all(Engine& engine);
void events_make_permanent(Engine& engine);

}  // namespace vostel
