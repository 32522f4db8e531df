// Click areas as logic: rectangles of the screen that a script thread adds with enter, leave and
// click handlers, and the poll that turns the frame's pointer position and presses into calls of
// those handlers. It takes no Engine: a poll answers with the handler calls to make, in the order
// they are to be made, and the engine side makes them on the polling thread.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vostel {

// One script function to call: its name hash and its arguments, first argument first.
struct HandlerCall {
  uint32_t function = 0;
  std::array<int32_t, 5> args{};
  int32_t argc = 0;

  bool operator==(const HandlerCall&) const = default;
};

// Adds a call of `function` unless it is 0 (no handler).
void add_handler_call(std::vector<HandlerCall>& calls, uint32_t function,
                      std::initializer_list<int32_t> args);

enum ClickAreaState : int32_t { kAreaOutside = 0, kAreaInside = 1, kAreaClicked = 2 };

struct ClickArea {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t value = 0;  // handed back to the handlers
  uint32_t enter = 0, leave = 0, click = 0;
  int32_t state = kAreaOutside;
  int32_t depth = 0;  // the call depth that added it: deeper code ignores shallower areas

  bool contains(int32_t px, int32_t py) const {
    return static_cast<int64_t>(px) >= x && static_cast<int64_t>(px) < int64_t{x} + w &&
           static_cast<int64_t>(py) >= y && static_cast<int64_t>(py) < int64_t{y} + h;
  }
};

// One thread's areas. Kept oldest first; the poll walks them newest first.
struct ClickAreaList {
  std::vector<ClickArea> areas;
};

// The frame's click handlers, as the current call frame holds them.
enum FrameClickHandler { kFrameDecide, kFrameCancel, kFrameMiddle, kFramePageKeys };

// What one poll sees.
struct ClickPoll {
  int32_t x = 0, y = 0;  // the snapshot's pointer
  int32_t depth = 0;     // the polling thread's call depth
  bool decide = false, cancel = false, middle = false;
  int32_t page_bits = 0;  // 1 Page Up, 2 Page Down, 4 the extra button, pressed this frame
  std::array<uint32_t, 4> frame_handlers{};
};

void click_area_add(ClickAreaList& list, const ClickArea& area);
// Pressing, clicking, entering and leaving: the areas change state and the calls to make are
// returned in order.
std::vector<HandlerCall> click_area_poll(ClickAreaList& list, const ClickPoll& poll);

}  // namespace vostel
