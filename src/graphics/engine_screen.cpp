#include "graphics/engine_screen.h"

#include "persist/settings.h"
#include "platform/platform.h"
#include "shell/engine.h"

namespace vostel {

void screen_full_set(Engine& engine, bool full) {
  if (engine.settings->fullscreen == full) return;
  engine.settings->fullscreen = full;
  engine.platform.window_set_fullscreen(full);
}

bool screen_is_full(const Engine& engine) { return engine.settings->fullscreen; }

int32_t screen_capture(Engine&) { return -1; }

}  // namespace vostel
