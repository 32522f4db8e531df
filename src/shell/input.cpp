/*
 * Turns key, mouse-button, wheel and focus events into the slot state of an Input, and gives the
 * scripts one snapshot per frame. input_key looks up the key's flags, drives the key's own slot
 * and each shared slot its flag bits name, and hands Shift, Control and Caps Lock to the InputSkip
 * door. Presses are stamped with the frame time in `live`. input_snapshot copies `live` into
 * `snapshot`, or all zeros while locked. input_take_press then consumes a press from both, so a
 * frame must take its snapshot before it takes presses.
 */
#include "shell/input.h"

#include <cstddef>
#include <initializer_list>

namespace vostel {
namespace {

// A press this old or older at the frame time is still consumed, but it is reported as 0.
constexpr uint32_t kPressLifetimeMs = 60;
constexpr uint32_t kRepeatWindowMs = 350;
// 147 is the last slot index, so every accepted key indexes both key_flags (256 entries) and the
// slot arrays (148 entries).
constexpr int32_t kHighestKey = 147;

constexpr int32_t kVkReturn = 13;
constexpr int32_t kVkSpace = 32;

// Shared slots in the order a key's flags press them, after its own slot.
struct SharedSlot {
  uint16_t flag;
  int32_t slot;
};
// A key's own slot is driven first, then these in table order; decide and cancel each end skipping
// and go through repeat suppression in that order.
constexpr SharedSlot kSharedSlots[] = {
    {kKeyDecide, kSlotDecide}, {kKeyCancel, kSlotCancel}, {kKeyMiddle, kSlotMiddle},
    {kKeyUp, kSlotUp},         {kKeyDown, kSlotDown},     {kKey134, kSlot134},
    {kKey135, kSlot135},       {kKeyExtra, kSlotExtra},
};

// Assigns rather than ORs, so a later call for the same key replaces its earlier flags.
void set_flags(Input& input, std::initializer_list<int32_t> keys, uint16_t flags) {
  for (const int32_t key : keys) input.key_flags[static_cast<size_t>(key)] = flags;
}

void load_key_flags(Input& input) {
  // Starts from zero, so a key left out of every list has flags 0, and input_key ignores it after
  // the Tab handling.
  input.key_flags = {};
  set_flags(input, {kVkReturn, kVkSpace, 'X'}, kKeyOwn | kKeyDecide);
  set_flags(input, {27, 35, 45, 46, 'Z', 96}, kKeyOwn | kKeyCancel);
  set_flags(input, {kSlotShift, kSlotControl, kSlotCapsLock}, kKeyOwn | kKeyMiddle);
  set_flags(input, {38, 104}, kKeyOwn | kKeyUp);
  set_flags(input, {40, 98}, kKeyOwn | kKeyDown);
  set_flags(input, {39, 100}, kKeyOwn | kKey134);
  set_flags(input, {37, 102}, kKeyOwn | kKey135);
  set_flags(
      input,
      {5, kSlotTab, 12, 23, 47, 64, 97, 99, 101, 103, 144, 145, kSlotPageUp, kSlotPageDown, 36},
      kKeyOwn);
  for (int32_t key = '0'; key <= '8'; ++key) input.key_flags[static_cast<size_t>(key)] = kKeyOwn;
  for (int32_t key = 'A'; key <= 'Y'; ++key) {
    // 'X' is skipped so it keeps the decide flag set above; a plain kKeyOwn would overwrite it.
    if (key != 'X') input.key_flags[static_cast<size_t>(key)] = kKeyOwn;
  }
  for (int32_t key = 105; key <= 111; ++key) input.key_flags[static_cast<size_t>(key)] = kKeyOwn;
}

// Only decide, cancel and middle have a suppression bit; any other slot gets 0 and is never
// suppressed.
uint32_t repeat_bit(int32_t slot) {
  switch (slot) {
    case kSlotDecide:
      return kRepeatDecide;
    case kSlotCancel:
      return kRepeatCancel;
    case kSlotMiddle:
      return kRepeatMiddle;
    default:
      return 0;
  }
}

// A checked press within 350 ms of the previous one is swallowed while its button is armed.
bool suppressed(Input& input, uint32_t bit, uint32_t now) {
  // The unsigned subtraction still gives the right gap when the millisecond clock wraps. For
  // example, armed with count 2 and the last press at 900, presses at 1000 and 1200 are both hits:
  // the count goes 2→1→0 and the mask clears. A press more than 350 ms later clears the mask and
  // passes.
  const bool hit =
      (input.suppress_mask & bit) != 0 && now - input.last_checked_press < kRepeatWindowMs;
  if (hit) {
    if (--input.suppress_count <= 0) input.suppress_mask = 0;
  } else {
    input.suppress_mask = 0;
  }
  // Updated even for a swallowed press, so the window is always measured from the latest checked
  // press.
  input.last_checked_press = now;
  return hit;
}

void press(Input& input, int32_t slot, uint32_t now, InputSkip& skip) {
  // A click or a cancel takes the player back from skipping or auto play, and still counts.
  if (slot == kSlotDecide || slot == kSlotCancel) skip.set_skip_mode(0);
  // Checked after the skip reset, so a swallowed click still ends skipping.
  if (const uint32_t bit = repeat_bit(slot); bit != 0 && suppressed(input, bit, now)) return;
  const auto i = static_cast<size_t>(slot);
  input.live.down[i] = 1;
  // 0 means "no press"; a clock that reads 0 still presses.
  input.live.pressed_at[i] = now != 0 ? now : 1;
}

// Clears only `down`; an unconsumed press time stays for input_take_press.
void release(Input& input, int32_t slot) { input.live.down[static_cast<size_t>(slot)] = 0; }

void drive(Input& input, int32_t slot, bool down, uint32_t now, InputSkip& skip) {
  if (down) {
    press(input, slot, now, skip);
  } else {
    release(input, slot);
  }
}

int32_t button_slot(InputButton button) {
  switch (button) {
    case InputButton::kLeft:
      return kSlotDecide;
    case InputButton::kRight:
      return kSlotCancel;
    case InputButton::kMiddle:
      return kSlotMiddle;
  }
  // Reached only for a value outside the three enumerators.
  return kSlotDecide;
}

// Shift and Control skip while held; letting go returns to auto play when it was on before.
void skip_key(bool down, bool& held, bool& found_auto, int32_t mode, InputSkip& skip) {
  if (down) {
    // Only the first key-down of a hold samples auto mode; key repeats keep the value read before
    // skipping began. For example, auto on, Shift down: mode 2, and on release mode 3 restores
    // auto.
    if (!held) found_auto = skip.auto_mode();
    held = true;
    skip.set_skip_mode(mode);
  } else {
    held = false;
    skip.set_skip_mode(found_auto ? 3 : 0);
  }
}

}  // namespace

void input_reset(Input& input, int32_t screen_width, int32_t screen_height) {
  input = Input{};
  input.screen_width = screen_width;
  input.screen_height = screen_height;
  // Reloading the table drops ERASEONSPACE, so input_erase_on_space must be called again after
  // every reset.
  load_key_flags(input);
}

// Replaces Space's flags outright, so Space no longer drives decide.
void input_erase_on_space(Input& input) { input.key_flags[kVkSpace] = kKeyOwn | kKeyExtra; }

void input_key(Input& input, int32_t key, bool down, uint32_t now, InputSkip& skip) {
  if (key < 0 || key > kHighestKey) return;
  const uint16_t flags = input.key_flags[static_cast<size_t>(key)];
  // The Tab pair is chosen by whether Shift is held at the moment Tab goes down. Tab's own flags
  // still drive slot 9 below.
  if (key == kSlotTab) {
    if (down) {
      const bool shift = input.live.down[kSlotShift] != 0;
      press(input, shift ? kSlotTabBackward : kSlotTabForward, now, skip);
      press(input, shift ? kSlot134 : kSlot135, now, skip);
    } else {
      // Shift may have changed since the Tab went down: let go of both pairs.
      for (const int32_t slot : {kSlotTabForward, kSlotTabBackward, kSlot134, kSlot135}) {
        release(input, slot);
      }
    }
  }
  if (flags == 0) return;
  // Read before drive sets `down`, so it is true only on the transition and not on key repeats;
  // Caps Lock therefore flips once per physical press.
  const bool first_down = down && input.live.down[static_cast<size_t>(key)] == 0;
  if (flags & kKeyOwn) drive(input, key, down, now, skip);
  for (const SharedSlot& shared : kSharedSlots) {
    if (flags & shared.flag) drive(input, shared.slot, down, now, skip);
  }
  // Shift and Control also carry kKeyMiddle, so they press the middle slot as well as skipping.
  if (key == kSlotShift) {
    skip_key(down, input.shift_held, input.shift_found_auto, 2, skip);
  } else if (key == kSlotControl) {
    skip_key(down, input.control_held, input.control_found_auto, 4, skip);
  } else if (key == kSlotCapsLock && first_down) {
    skip.caps_lock_toggle();
  }
}

void input_mouse_at(Input& input, int32_t x, int32_t y) {
  // A position outside the screen leaves the last inside position in place.
  if (x >= 0 && x < input.screen_width && y >= 0 && y < input.screen_height) {
    input.mouse_x = x;
    input.mouse_y = y;
    return;
  }
  for (const int32_t slot : {kSlotDecide, kSlotCancel, kSlotMiddle}) release(input, slot);
}

void input_button(Input& input, InputButton button, bool down, uint32_t now, InputSkip& skip) {
  drive(input, button_slot(button), down, now, skip);
}

void input_button_click(Input& input, InputButton button, uint32_t now, InputSkip& skip) {
  // Nothing reads `down` as 1 afterwards, but pressed_at stays set for input_take_press.
  press(input, button_slot(button), now, skip);
  release(input, button_slot(button));
}

void input_wheel(Input& input, int32_t delta, uint32_t now) {
  if (delta == 0) return;
  // Sets only the press time: the wheel holds nothing down, ends no skipping and is never
  // suppressed.
  input.live.pressed_at[delta > 0 ? kSlotPageUp : kSlotPageDown] = now != 0 ? now : 1;
}

void input_focus_changed(Input& input) {
  // Press times are kept, so presses made before the focus change can still be taken.
  input.live.down = {};
  // The key-up of a skip key held while the focus went elsewhere never comes.
  input.shift_held = input.control_held = false;
}

void input_snapshot(Input& input) {
  if (input.locked) {
    // While locked, the scripts see neither held slots nor presses; `live` keeps them.
    input.snapshot.slots = InputSlots{};
  } else {
    input.snapshot.slots = input.live;
  }
  input.snapshot.mouse_x = input.mouse_x;
  input.snapshot.mouse_y = input.mouse_y;
}

bool input_down(const Input& input, int32_t slot) {
  if (slot < 0 || slot >= kInputSlotCount) return false;
  return input.snapshot.slots.down[static_cast<size_t>(slot)] != 0;
}

uint32_t input_take_press(Input& input, int32_t slot, uint32_t frame_time) {
  if (slot < 0 || slot >= kInputSlotCount) return 0;
  const auto i = static_cast<size_t>(slot);
  // For example, a press at 1000 read at frame time 1040 returns 1000; read at 1070 (70 ≥ 60) it
  // returns 0, and it is consumed either way.
  const uint32_t at = input.snapshot.slots.pressed_at[i];
  input.snapshot.slots.pressed_at[i] = 0;
  // A newer press that came after the snapshot is kept for the next one.
  if (input.live.pressed_at[i] == at) input.live.pressed_at[i] = 0;
  // A slot with no press (0) also returns 0.
  if (at == 0 || frame_time - at >= kPressLifetimeMs) return 0;
  return at;
}

void input_suppress_repeat(Input& input, uint32_t mask) {
  input.suppress_mask = mask;
  // Up to two presses inside the window are swallowed before the mask clears itself.
  input.suppress_count = 2;
}

}  // namespace vostel
