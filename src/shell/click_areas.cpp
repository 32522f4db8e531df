/*
 * Keeps the engine-side state for click areas and the input capture. Each script thread's area
 * list lives in a map keyed by thread id, one list can be set aside for the system menu's screen,
 * and there is one mouse tracker. Reset, set-aside and put-back move lists between the map and
 * that slot. The capture is a depth on the window's input plus an owning thread id, and it is
 * checked lazily. call_handlers turns a poll's handler calls into script calls on the current
 * thread.
 */
#include "shell/click_areas.h"

#include "platform/platform.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "shell/main_window.h"

namespace vostel {
namespace {

constexpr int32_t kMainThread = 0;

}  // namespace

ClickAreaList& click_areas_of_current(Engine& engine) {
  // operator[] inserts an empty list for a thread id not yet in the map, and that is how first use
  // creates it.
  return engine.mouse->areas[engine.interp.thread->id];
}

void click_areas_release_thread(Engine& engine, const ScriptThread& thread) {
  engine.mouse->areas.erase(thread.id);
}

void click_areas_pass_reset(Engine& engine) {
  ScriptMouse& mouse = *engine.mouse;
  mouse.areas.clear();
  click_areas_drop_set_aside(engine);
  tracker_stop(mouse.tracker);
  // The new pass's main thread is a new thread: it holds no capture.
  engine.window->input.capture_depth = -1;
}

void click_areas_set_aside(Engine& engine) {
  ScriptMouse& mouse = *engine.mouse;
  auto found = mouse.areas.find(kMainThread);
  ClickAreaList current;
  if (found != mouse.areas.end()) {
    // The main thread's list leaves the map even when a list is already set aside, so the menu's
    // areas are gone either way.
    current = std::move(found->second);
    mouse.areas.erase(found);
  }
  // Set aside twice without putting back: the game's own areas, set aside first, are the ones
  // to come back; the menu's are dropped.
  if (mouse.has_set_aside) return;
  mouse.set_aside = std::move(current);
  mouse.has_set_aside = true;
}

void click_areas_put_back(Engine& engine) {
  ScriptMouse& mouse = *engine.mouse;
  mouse.areas.erase(kMainThread);
  // An empty saved list is not put back, which keeps the rule that a thread without areas has no
  // entry in the map.
  if (mouse.has_set_aside && !mouse.set_aside.areas.empty()) {
    mouse.areas[kMainThread] = std::move(mouse.set_aside);
  }
  click_areas_drop_set_aside(engine);
}

void click_areas_drop_set_aside(Engine& engine) {
  ScriptMouse& mouse = *engine.mouse;
  mouse.set_aside = ClickAreaList{};
  mouse.has_set_aside = false;
}

void mouse_window_event(Engine& engine, const Event& e) {
  MouseTracker& tracker = engine.mouse->tracker;
  if (!tracker.active) return;
  if (e.type != EventType::kMouseDown && e.type != EventType::kMouseUp) return;
  if (e.button != MouseButton::kLeft && e.button != MouseButton::kRight) return;
  const TrackButtonIndex button = e.button == MouseButton::kLeft ? kTrackLeft : kTrackRight;
  tracker_button(tracker, button, e.type == EventType::kMouseDown, e.x, e.y,
                 engine.platform.now_ms());
  // A hidden cursor stays hidden whatever the pointer went over.
  if (!cursor_is_shown(engine)) engine.platform.window_set_cursor(CursorShape::kHidden);
}

void input_capture_take(Engine& engine) {
  Input& input = engine.window->input;
  // Taking the capture while it is held keeps the first owner and its depth.
  if (input_capture_held(engine)) return;
  input.capture_depth = engine.interp.thread->depth;
  engine.mouse->capture_thread = engine.interp.thread->id;
}

bool input_capture_held(Engine& engine) {
  Input& input = engine.window->input;
  if (input.capture_depth == -1) return false;
  const ScriptThread* owner = engine.interp.threads.find(engine.mouse->capture_thread);
  // An owner now shallower than the depth it took the capture at has returned from that function,
  // and an owner no longer found has ended. Either way the check itself clears the capture.
  if (owner && owner->depth >= input.capture_depth) return true;
  input.capture_depth = -1;
  return false;
}

void call_handlers(Engine& engine, const std::vector<HandlerCall>& calls) {
  for (const HandlerCall& call : calls) {
    // Arguments are pushed last first, so args[0] ends up on top.
    for (int32_t i = call.argc; i-- > 0;) push_int(engine, call.args[static_cast<size_t>(i)]);
    engine.interp.thread->frame().discard = 1;
    open_call(engine, call.argc, module_find_function(engine, call.function));
    // Once a handler stops the thread's run (turn_end is no longer kTurnRun), the remaining calls
    // are not made.
    if (engine.interp.turn_end != kTurnRun) return;
  }
}

}  // namespace vostel
