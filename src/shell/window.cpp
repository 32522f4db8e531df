/*
 * Sizes and creates the main window from the environment, then opens the screen at that size. It
 * then pumps platform events into window_event, checking the --exit-after deadline before each
 * pump.
 */
#include "shell/window.h"

#include <algorithm>
#include <cstdio>

#include "common/encoding.h"
#include "graphics/engine_screen.h"
#include "platform/platform.h"
#include "resource/environment.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace vostel {

void create_window(Engine& engine) {
  Shell& shell = *engine.shell;
  // std::max turns a zero or negative size from the environment into 1 pixel, so the window and
  // screen never get an empty client area.
  shell.width = std::max(1, env_int(engine, EnvKey::kClientWidth));
  shell.height = std::max(1, env_int(engine, EnvKey::kClientHeight));
  WindowDesc desc;
  desc.title = cp932_to_utf8_lossy(engine.title);
  desc.client_width = shell.width;
  desc.client_height = shell.height;
  desc.scale = shell.options.scale;
  if (!engine.platform.window_create(desc)) {
    std::fprintf(stderr, "vostel: cannot create the window\n");
    engine.platform.exit_process(1);
  }
  screen_open(engine, shell.width, shell.height);
}

void check_deadline(Engine& engine) {
  const Shell& shell = *engine.shell;
  if (shell.options.exit_after_ms &&
      engine.platform.now_ms() - shell.started_at >= *shell.options.exit_after_ms) {
    engine.platform.exit_process(124);
  }
}

void dispatch_window_events(Engine& engine) {
  check_deadline(engine);
  // A menu the player opens while the events are pumped shows the state of now.
  menu_refresh(engine);
  engine.platform.pump_events();
  // Drains the whole queue before returning, so every event polled in this call reaches
  // window_event in arrival order.
  for (Event e; engine.platform.poll_event(e);) window_event(engine, e);
}

}  // namespace vostel
