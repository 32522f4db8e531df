/*
 * Requests live in the main window's SystemRequests. post_system_request only records one, and a
 * later post before delivery replaces the earlier one. deliver_system_request, called between
 * frames, turns the pending request into the current one and raises its event. While blocked, it
 * leaves the request pending and raises the system-menu event once per post.
 */
#include "shell/system_requests.h"

#include "movie/engine_movie.h"
#include "persist/engine_saves.h"
#include "script/events.h"
#include "shell/engine.h"
#include "shell/main_window.h"

namespace vostel {
namespace {

void raise(Engine& engine, uint32_t event) { event_send(engine, event, {}); }

}  // namespace

void post_system_request(Engine& engine, int32_t request) {
  MainWindow& window = *engine.window;
  // Locked input drops the request outright; otherwise any playing movie is closed first.
  if (window.input.locked) return;
  movie_close(engine);
  window.requests.posted = true;
  window.requests.pending = request;
}

void deliver_system_request(Engine& engine) {
  SystemRequests& r = engine.window->requests;
  if (r.pending == kRequestNone) return;
  if (r.blocked) {
    // The posted flag limits the system-menu event to one per post, since pending stays set across
    // every later call while blocked.
    if (r.posted) {
      r.posted = false;
      raise(engine, kEventSystemMenu);
    }
    return;
  }
  r.posted = false;
  r.current = r.pending;
  r.pending = kRequestNone;
  switch (r.current) {
    case kRequestLoad:
      raise(engine, kEventLoadRequest);
      break;
    case kRequestSave:
      raise(engine, kEventSaveRequest);
      break;
    case kRequestF12:
      raise(engine, kEventF12Request);
      break;
    case kRequestConfig:
      raise(engine, kEventConfigRequest);
      break;
    // The named load and save run directly in the engine, without a script event.
    case kRequestLoadAs:
      named_load(engine);
      break;
    case kRequestSaveAs:
      named_save(engine);
      break;
    default:
      break;
  }
}

void system_requests_reset(Engine& engine) {
  SystemRequests& r = engine.window->requests;
  r.pending = kRequestNone;
  r.current = kRequestNone;
  r.blocked = false;
  r.posted = false;
  r.save_allowed = false;
}

}  // namespace vostel
