/*
 * Implements ScriptHost for the engine by forwarding each request to the subsystem that owns it:
 * the console, the window's input and pause state, the click areas, the screen and the error line.
 * The two end-of-run hooks depend on the shell's reports_armed flag.
 */
#include "shell/shell_host.h"

#include "graphics/engine_screen.h"
#include "platform/platform.h"
#include "script/debugger.h"
#include "script/module.h"
#include "shell/click_areas.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/lifecycle.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "text/engine_console.h"

namespace vostel {

bool ShellHost::text_show(Engine& engine) { return console_print(engine); }

bool ShellHost::text_control(Engine& engine, std::string_view name,
                             std::span<const ScriptValue> values) {
  return console_control(engine, name, values);
}

bool ShellHost::input_down(Engine& engine, int32_t slot) {
  return vostel::input_down(engine, slot);
}

bool ShellHost::input_take_press(Engine& engine, int32_t slot) {
  return vostel::input_take_press(engine, slot);
}

// A reset thread also has its click areas released.
void ShellHost::thread_reset(Engine& engine, ScriptThread& thread) {
  click_areas_release_thread(engine, thread);
}

bool ShellHost::input_captured(Engine& engine) { return input_capture_held(engine); }

bool ShellHost::input_locked(Engine& engine) { return engine.window->input.locked; }

bool ShellHost::paused(Engine& engine) { return engine.window->paused; }

void ShellHost::present(Engine& engine) { screen_compose(engine); }

void ShellHost::window_messages(Engine& engine) { dispatch_window_events(engine); }

void ShellHost::script_error_at(Engine& engine, std::string_view module_name, int32_t line) {
  open_error_line(engine, module_name, line);
}

void ShellHost::before_error_box(Engine& engine) {
  // Leaves full screen before an error box only when reports are armed.
  if (engine.shell->reports_armed) screen_full_set(engine, false);
}

void ShellHost::at_exit(Engine& engine) {
  if (engine.shell->reports_armed) {
    // Shutdown and module release run only when armed; the debugger detach below runs in every
    // case.
    shutdown_release(engine);
    module_release_all(engine);
  }
  // A linked debugger hears that we are gone, however early the end comes.
  debugger_detach(engine);
}

}  // namespace vostel
