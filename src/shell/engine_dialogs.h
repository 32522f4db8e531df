// The engine's settings dialogs, opened from the main window's menu and by `select_font`: each
// fills its template (shell/dialog_templates.h) from the settings, runs it through the platform
// and applies what the player confirmed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vostel {

struct Engine;

// Volumes and sound switches; the music is heard at the track bar's volume while it moves.
void sound_dialog(Engine& engine);
// Effect, text and auto speeds.
void speed_dialog(Engine& engine);
// The full-screen mode and the always-on-top flag (the caller applies the flag to the window).
void screen_dialog(Engine& engine);
// The about box; outside release mode with the developer settings.
void about_dialog(Engine& engine);
// The face chosen from the Japanese faces of that pitch; `name` (Shift-JIS) when cancelled.
std::string select_font(Engine& engine, std::string_view name, bool proportional);

}  // namespace vostel
