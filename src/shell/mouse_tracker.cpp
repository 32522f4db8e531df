/*
 * Turns raw button changes into script handler calls in two phases: tracker_button updates the
 * current state as messages arrive, and tracker_poll compares it with the state saved at the
 * previous poll, appends the due HandlerCall entries, then saves the current state as previous. A
 * time of 0 means unset throughout, which is why stamp moves a clock reading of 0 to 1.
 * tracker_start resets the handlers, both states and the press history before polling begins.
 */
#include "shell/mouse_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace vostel {
namespace {

// 0 marks a time as not set, so a clock that reads 0 counts as 1.
uint32_t stamp(uint32_t now) { return now != 0 ? now : 1; }

// Chebyshev distance, the larger axis difference, computed in 64 bits so differences of extreme
// coordinates cannot overflow.
int64_t distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return std::max(std::llabs(int64_t{ax} - bx), std::llabs(int64_t{ay} - by));
}

// A press right after a double-click never counts as another double, so a third quick press starts
// over; the unsigned time difference is huge if the clock went backwards, which fails the time
// test.
bool is_double_click(const MouseTracker& t, size_t i, int32_t x, int32_t y, uint32_t now) {
  return t.last_press_at[i] != 0 && !t.last_was_double[i] &&
         now - t.last_press_at[i] <= kDoubleClickMs &&
         distance(x, y, t.last_press_x[i], t.last_press_y[i]) <= kDoubleClickDistance;
}

void poll_button(TrackButton& b, const TrackButton& before,
                 const std::array<uint32_t, kTrackHandlerCount>& h, int32_t x, int32_t y,
                 uint32_t now, std::vector<HandlerCall>& calls) {
  if (b.down && !before.down) add_handler_call(calls, h[kTrackPress], {x, y});
  if (b.double_click != 0) {
    add_handler_call(calls, h[kTrackDoubleClick], {x, y});
    b.drag_check = 0;
    b.double_click = 0;
  } else if (b.drag_check != 0) {
    // Press at (100,100) at 1000 ms and release at 1100 without moving: polls up to 1250 report
    // nothing, and the first poll after reports the click at (100,100); had the button still been
    // down then, it would become a drag.
    if (distance(b.press_x, b.press_y, x, y) > kDragDistance || now - b.drag_check > kDragDelayMs) {
      if (b.down) {
        b.click_state = kTrackDragging;
      } else {
        add_handler_call(calls, h[kTrackClick], {b.press_x, b.press_y});
      }
      b.drag_check = 0;
    }
  }
  // The first poll in the dragging state reports the start at the press point; later polls report
  // moves at the current point.
  if (b.click_state == kTrackDragging) {
    if (before.click_state != kTrackDragging) {
      add_handler_call(calls, h[kTrackDragStart], {b.press_x, b.press_y});
    } else {
      add_handler_call(calls, h[kTrackDragMove], {x, y});
    }
  }
  if (b.drop != 0) {
    add_handler_call(calls, h[kTrackDrop], {x, y});
    b.drop = 0;
    b.click_state = kTrackIdle;
  }
}

}  // namespace

void tracker_start(MouseTracker& tracker, uint32_t frame, uint32_t move, uint32_t key, int32_t x,
                   int32_t y) {
  tracker.frame_handler = frame;
  tracker.move_handler = move;
  tracker.key_handler = key;
  tracker.current = TrackState{};
  tracker.previous = TrackState{};
  tracker.current.x = x;
  tracker.current.y = y;
  // Puts the previous position 999 away on both axes so the first poll calls the move handler.
  tracker.previous.x = x - 999;
  tracker.previous.y = y - 999;
  tracker.last_press_at = {};
  tracker.last_was_double = {};
  tracker.active = true;
}

void tracker_stop(MouseTracker& tracker) { tracker.active = false; }

void tracker_button(MouseTracker& tracker, TrackButtonIndex button, bool down, int32_t x, int32_t y,
                    uint32_t now) {
  const auto i = static_cast<size_t>(button);
  TrackState& s = tracker.current;
  TrackButton& b = s.buttons[i];
  const uint32_t t = stamp(now);
  if (!down) {
    if (!b.down) return;
    b.down = false;
    if (b.click_state == kTrackAfterDouble) {
      b.drag_check = 0;
    } else if (b.click_state == kTrackDragging) {
      b.drop = t;
      b.click_state = kTrackIdle;
    }
    return;
  }
  const bool twice = is_double_click(tracker, i, x, y, t);
  tracker.last_press_at[i] = t;
  tracker.last_press_x[i] = x;
  tracker.last_press_y[i] = y;
  tracker.last_was_double[i] = twice;
  b.down = true;
  b.press_x = x;
  b.press_y = y;
  if (twice) {
    b.double_click = t;
    b.click_state = kTrackAfterDouble;
  } else {
    b.click_state = kTrackIdle;
    b.drag_check = t;
  }
  // Both buttons down at once mark a chord and clear both, which the next poll turns into drag
  // cancels and a full reset of the buttons.
  if (s.buttons[kTrackLeft].down && s.buttons[kTrackRight].down) {
    s.chord = true;
    s.buttons[kTrackLeft].down = s.buttons[kTrackRight].down = false;
  }
}

std::vector<HandlerCall> tracker_poll(MouseTracker& tracker, int32_t x, int32_t y, int32_t key_bits,
                                      uint32_t now) {
  std::vector<HandlerCall> calls;
  TrackState& s = tracker.current;
  TrackState& before = tracker.previous;
  s.x = x;
  s.y = y;
  // Calls are appended in a fixed order: key, left button, right button, move, frame.
  if (key_bits != 0) add_handler_call(calls, tracker.key_handler, {x, y, key_bits});
  if (s.chord) {
    // Both buttons at once call off every drag; the buttons start again from nothing.
    for (const size_t i : {size_t{kTrackLeft}, size_t{kTrackRight}}) {
      const TrackButton& b = before.buttons[i];
      if (b.click_state == kTrackDragging) {
        add_handler_call(calls, tracker.handlers[i][kTrackDragCancel], {b.press_x, b.press_y});
      }
    }
    s.buttons = {};
    before.buttons = {};
    s.chord = before.chord = false;
  } else {
    for (const size_t i : {size_t{kTrackLeft}, size_t{kTrackRight}}) {
      poll_button(s.buttons[i], before.buttons[i], tracker.handlers[i], x, y, stamp(now), calls);
    }
  }
  const int32_t left = s.buttons[kTrackLeft].down ? 1 : 0;
  const int32_t right = s.buttons[kTrackRight].down ? 1 : 0;
  if (x != before.x || y != before.y) {
    add_handler_call(calls, tracker.move_handler, {x, y, left, right});
  }
  add_handler_call(calls, tracker.frame_handler, {x, y, left, right});
  before = s;
  return calls;
}

}  // namespace vostel
