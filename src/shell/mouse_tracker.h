// The mouse tracker as logic: the left and right buttons' presses, clicks, double-clicks, drags
// and drops, for screens that scripts build with drag and drop. The window's button messages
// change the current state at once; a poll compares it with the state of the previous poll and
// answers with the script handlers to call, in order. It takes no Engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shell/click_area_list.h"

namespace vostel {

enum TrackButtonIndex { kTrackLeft, kTrackRight };

// The handlers of one button, in the order the scripts give them.
enum TrackHandler {
  kTrackPress,
  kTrackClick,
  kTrackDoubleClick,
  kTrackDragStart,
  kTrackDragMove,
  kTrackDrop,
  kTrackDragCancel,
};
inline constexpr int kTrackHandlerCount = 7;

enum TrackClickState : int32_t { kTrackIdle = 0, kTrackAfterDouble = 1, kTrackDragging = 2 };

// A click becomes a drag, or is reported, once the pointer moved this far or this long has passed.
inline constexpr int32_t kDragDistance = 8;
inline constexpr uint32_t kDragDelayMs = 250;
// A second press within this time and this distance of the first is a double-click.
inline constexpr uint32_t kDoubleClickMs = 500;
inline constexpr int32_t kDoubleClickDistance = 2;

struct TrackButton {
  bool down = false;
  int32_t press_x = 0, press_y = 0;
  // Times in milliseconds; 0 is "not set".
  uint32_t drag_check = 0;
  uint32_t double_click = 0;
  uint32_t drop = 0;
  int32_t click_state = kTrackIdle;
};

struct TrackState {
  int32_t x = 0, y = 0;
  std::array<TrackButton, 2> buttons{};
  bool chord = false;  // both buttons were down together: every drag is off
};

struct MouseTracker {
  bool active = false;  // between start and stop: the window's button messages reach it
  uint32_t frame_handler = 0, move_handler = 0, key_handler = 0;
  std::array<std::array<uint32_t, kTrackHandlerCount>, 2> handlers{};
  TrackState current, previous;
  // The last press of each button, to tell a double-click.
  std::array<uint32_t, 2> last_press_at{};
  std::array<int32_t, 2> last_press_x{}, last_press_y{};
  std::array<bool, 2> last_was_double{};
};

// Starts tracking with the pointer at (x, y); the first poll reports a move.
void tracker_start(MouseTracker& tracker, uint32_t frame, uint32_t move, uint32_t key, int32_t x,
                   int32_t y);
void tracker_stop(MouseTracker& tracker);
// A button went down or up at (x, y) at `now` (milliseconds).
void tracker_button(MouseTracker& tracker, TrackButtonIndex button, bool down, int32_t x, int32_t y,
                    uint32_t now);
// One poll with the pointer at (x, y); `key_bits` are the page keys pressed this frame (1 Page
// Up, 2 Page Down, 4 the extra button).
std::vector<HandlerCall> tracker_poll(MouseTracker& tracker, int32_t x, int32_t y, int32_t key_bits,
                                      uint32_t now);

}  // namespace vostel
