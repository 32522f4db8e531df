// The screen as the rest of the engine asks for it: the shell's start-up, the menu and the
// function keys switch between window and full screen and take screen captures through these,
// whatever the screen does underneath.
#pragma once

#include <cstdint>

namespace vostel {

struct Engine;

// Switches to full screen (true) or to the window; switching to the state in force does nothing.
void screen_full_set(Engine& engine, bool full);
bool screen_is_full(const Engine& engine);
// The capture command (F5 and its menu item): the front page to a BMP file the player names.
// 0 when a file was written, -1 otherwise.
int32_t screen_capture(Engine& engine);

}  // namespace vostel
