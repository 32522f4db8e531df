// The main window: created at start-up with the environment's client size, fed with the front
// page, and the one place where window events reach the engine: every event goes to the main
// window's commands and input (shell/main_window.h), in a fixed order.
#pragma once

namespace vostel {

struct Engine;

// The window titled and sized from the environment, with a black front page. Ends the program
// with exit code 1 when no window can be made.
void create_window(Engine& engine);
// Hands every pending window event to the subsystems (the run cycle's message dispatch). Ends
// the program with exit code 124 once --exit-after has passed.
void dispatch_window_events(Engine& engine);
// The --exit-after deadline alone, for the steps of the start-up that dispatch nothing.
void check_deadline(Engine& engine);

}  // namespace vostel
