// The screen as the rest of the engine uses it: the shell creates the start-up front page, the
// run cycle asks whether a frame is due and has it composed and shown, every operation that
// changes pixels reports the change, the menu and the function keys switch between window and
// full screen and take screen captures, and the lifecycle resets the graphics for each pass.
#pragma once

#include <cstdint>

#include "graphics/page.h"
#include "platform/platform.h"

namespace vostel {

struct Engine;

// The start-up front page: full colour, black, persistent, of the client size; shown at once.
void screen_open(Engine& engine, int32_t width, int32_t height);
// A page's pixels changed: the tiles it touches are drawn again in the next frame.
void page_changed(Engine& engine, int32_t page, const PageRect& r);
// The frame-rate limit (MAX_FPS) and the frame lock decide; `force` skips the limit only.
bool screen_frame_due(Engine& engine, bool force);
// The frame pass, then whatever changed of the picture is shown.
void screen_compose(Engine& engine);
int32_t screen_lock_count(const Engine& engine);
// The whole picture with `overlay` laid over it at `at` (clipped to the window), as a child
// window over the game screen looks; the frame pass runs first only when `compose`. The next
// ordinary frame shows the whole picture again, so that the overlay leaves no trace.
void screen_present_over(Engine& engine, bool compose, const FrameView& overlay, const Rect& at);

// Switches to full screen (true) or to the window; switching to the state in force does nothing.
// Full screen takes the display mode the settings chose when the display offers it, else one of
// the client size, else the desktop's own mode with the picture scaled.
void screen_full_set(Engine& engine, bool full);
bool screen_is_full(const Engine& engine);
// The capture command (F5 and its menu item): the front page to a BMP file the player names.
// 0 when a file was written, -1 otherwise.
int32_t screen_capture(Engine& engine);

// Lifecycle steps: each pass starts on the start-up front page with the transient pages gone,
// frames unlocked and the whole picture shown again; what the initialiser made stays for good.
void graphics_pass_reset(Engine& engine);
void graphics_make_permanent(Engine& engine);

}  // namespace vostel
