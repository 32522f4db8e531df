// The click areas of script threads and the mouse tracker.
#pragma once

namespace vostel {

struct Engine;

// The system menu's own screen: the main thread's click areas are moved aside while it runs and
// put back after it; a load frees the ones set aside.
void click_areas_set_aside(Engine& engine);
void click_areas_put_back(Engine& engine);
void click_areas_drop_set_aside(Engine& engine);

}  // namespace vostel
