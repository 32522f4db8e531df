// The click areas of script threads and the mouse tracker, as the engine keeps them: each
// thread's list of areas (freed with the thread), the list the system menu's own screen sets
// aside, and the one tracker. The logic is shell/click_area_list.h and shell/mouse_tracker.h.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "shell/click_area_list.h"
#include "shell/mouse_tracker.h"

namespace vostel {

struct Engine;
struct Event;
struct ScriptThread;

struct ScriptMouse {
  // By thread id; a thread without areas has no entry.
  std::unordered_map<int32_t, ClickAreaList> areas;
  // The main thread's areas while the system menu's screen runs.
  ClickAreaList set_aside;
  bool has_set_aside = false;
  MouseTracker tracker;
  // The input capture's owner: the thread that set it (its depth is the input's capture depth).
  int32_t capture_thread = 0;
};

// The current thread's areas (made empty on first use).
ClickAreaList& click_areas_of_current(Engine& engine);
// A thread is reset or freed: its areas go.
void click_areas_release_thread(Engine& engine, const ScriptThread& thread);
// Each pass starts without areas, without a list set aside and without tracking.
void click_areas_pass_reset(Engine& engine);

// The system menu's own screen: the main thread's click areas are moved aside while it runs and
// put back after it; a load frees the ones set aside.
void click_areas_set_aside(Engine& engine);
void click_areas_put_back(Engine& engine);
void click_areas_drop_set_aside(Engine& engine);

// The tracker's part of the window's events: button presses and releases while it runs.
void mouse_window_event(Engine& engine, const Event& event);

// The current thread takes the input capture at its current depth unless one is set.
void input_capture_take(Engine& engine);
// A capture is held while its thread still runs at or below the depth that took it; it goes
// once that function has returned.
bool input_capture_held(Engine& engine);

// Calls the handlers on the current thread, in order: the last one called runs first, each one's
// result dropped.
void call_handlers(Engine& engine, const std::vector<HandlerCall>& calls);

}  // namespace vostel
