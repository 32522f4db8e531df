// The player's input as the scripts see it: 148 input slots, each with a "down" byte and the
// frame time of its last unconsumed press. Keys drive their own slot and, through the key flags
// table, the shared slots of the virtual buttons (decide, cancel, the cursor directions, the
// middle and extra buttons); mouse buttons drive the decide, cancel and middle slots and the
// wheel presses Page Up and Page Down. Scripts read a snapshot taken once per frame, so every
// thread of a cycle sees the same state.
//
// This is logic only: it takes no Engine. What it must change outside itself (the skip modes
// and the Caps Lock latch) it asks of the small `InputSkip` door that the engine side fills.
#pragma once

#include <array>
#include <cstdint>

namespace vostel {

inline constexpr int32_t kInputSlotCount = 148;

// Slots with a meaning of their own (the others below 128 are the keys' virtual-key codes).
inline constexpr int32_t kSlotTab = 9;
inline constexpr int32_t kSlotShift = 16;
inline constexpr int32_t kSlotControl = 17;
inline constexpr int32_t kSlotCapsLock = 20;
inline constexpr int32_t kSlotPageUp = 33;    // also the wheel turned forward
inline constexpr int32_t kSlotPageDown = 34;  // also the wheel turned backward
inline constexpr int32_t kSlotTabForward = 128;
inline constexpr int32_t kSlotTabBackward = 129;  // Shift+Tab
inline constexpr int32_t kSlotDecide = 130;       // left button
inline constexpr int32_t kSlotCancel = 131;       // right button
inline constexpr int32_t kSlotUp = 132;
inline constexpr int32_t kSlotDown = 133;
inline constexpr int32_t kSlot134 = 134;     // Right, keypad 4, Shift+Tab
inline constexpr int32_t kSlot135 = 135;     // Left, keypad 6, Tab
inline constexpr int32_t kSlotMiddle = 136;  // middle button
inline constexpr int32_t kSlotExtra = 147;   // Space with ERASEONSPACE

// Bits of a key's flags: the slots it drives.
enum KeyFlag : uint16_t {
  kKeyOwn = 1,
  kKeyDecide = 2,
  kKeyCancel = 4,
  kKeyUp = 8,
  kKeyDown = 16,
  kKey134 = 32,
  kKey135 = 64,
  kKeyMiddle = 128,
  kKeyExtra = 256,
};

// Bits of the repeat-suppression mask.
enum RepeatButton : uint32_t { kRepeatDecide = 1, kRepeatCancel = 2, kRepeatMiddle = 4 };

// What the input changes beyond its own state.
class InputSkip {
 public:
  // Auto mode is on now.
  virtual bool auto_mode() = 0;
  // Skip modes as the scripts set them: 0 off, 2 read-only skip, 3 auto, 4 full skip.
  virtual void set_skip_mode(int32_t mode) = 0;
  // The Caps Lock key was pressed: its latch flips.
  virtual void caps_lock_toggle() = 0;

 protected:
  ~InputSkip() = default;
};

struct InputSlots {
  std::array<uint8_t, kInputSlotCount> down{};
  std::array<uint32_t, kInputSlotCount> pressed_at{};  // 0: no unconsumed press
};

struct InputSnapshot {
  InputSlots slots;
  int32_t mouse_x = 0;
  int32_t mouse_y = 0;
};

enum class InputButton { kLeft, kRight, kMiddle };

struct Input {
  std::array<uint16_t, 256> key_flags{};
  InputSlots live;
  InputSnapshot snapshot;
  int32_t screen_width = 640;
  int32_t screen_height = 480;
  int32_t mouse_x = 0;
  int32_t mouse_y = 0;
  // Set by the scripts: the snapshot reads as all released and system requests are refused.
  bool locked = false;
  // Repeat suppression: the buttons in the mask ignore presses that follow the previous checked
  // press within 350 ms, `suppress_count` times.
  uint32_t suppress_mask = 0;
  int32_t suppress_count = 0;
  uint32_t last_checked_press = 0;
  // Shift and Control held, and whether auto mode was on when each went down.
  bool shift_held = false;
  bool control_held = false;
  bool shift_found_auto = false;
  bool control_found_auto = false;
  // The input capture: a script call depth, or -1.
  int32_t capture_depth = -1;
};

// Clears live state and snapshot and loads the key flags table for a screen of this size.
void input_reset(Input& input, int32_t screen_width, int32_t screen_height);
// The environment's ERASEONSPACE: Space drives the extra button instead of the left button.
void input_erase_on_space(Input& input);

// A key went down (repeats included) or up; `key` is a Windows virtual-key code, `now` the
// frame time.
void input_key(Input& input, int32_t key, bool down, uint32_t now, InputSkip& skip);
// The pointer is at (x, y) in picture pixels: inside the screen it becomes the mouse position,
// outside it releases the three button slots.
void input_mouse_at(Input& input, int32_t x, int32_t y);
void input_button(Input& input, InputButton button, bool down, uint32_t now, InputSkip& skip);
// A press and release at once, as a click on a child window gives.
void input_button_click(Input& input, InputButton button, uint32_t now, InputSkip& skip);
// The wheel: forward presses Page Up, backward Page Down, without holding them down.
void input_wheel(Input& input, int32_t delta, uint32_t now);
// The window gained or lost the focus: nothing is held any more.
void input_focus_changed(Input& input);

// The frame's snapshot (all released while input is locked).
void input_snapshot(Input& input);
bool input_down(const Input& input, int32_t slot);
// The snapshot's press time of the slot when it is less than 60 ms old at `frame_time`, else 0.
// Either way the press is consumed: it is never reported twice.
uint32_t input_take_press(Input& input, int32_t slot, uint32_t frame_time);
// Arms repeat suppression for the buttons of `mask` (RepeatButton bits), twice.
void input_suppress_repeat(Input& input, uint32_t mask);

}  // namespace vostel
