// What the main window does with the player: every window event reaches the input slots, the
// function keys and the menu commands here; the run cycle takes the frame's snapshot and its
// decide, cancel and middle presses; the menu bar is chosen, trimmed and kept up to date; the
// cursor is hidden and restored; dropped files and the outside tools' messages are received.
// The input logic itself is shell/input.h, the menu data shell/menus.h, the actions of keys and
// commands shell/commands.h, the save, load and configuration requests shell/system_requests.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "script/interp.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/system_requests.h"

namespace vostel {

struct Engine;

// Window messages that outside tools (the script compiler) send to a running game.
inline constexpr int32_t kToolRestart = 0x9002;     // recompiled: restart the scripts
inline constexpr int32_t kToolForgetDrop = 0x9003;  // forget the dropped file
inline constexpr int32_t kToolQuit = 0xA00B;        // store the settings and end, unasked

struct MainWindow {
  MainWindow();

  Input input;
  SystemRequests requests;
  // The menu bar as built at start-up (items the environment removed are gone) and the item
  // states the platform was last given.
  MenuLayout layout = MenuLayout::kMain;
  std::vector<MenuEntry> menu;
  std::vector<MenuItemState> menu_state;
  MenuFacts menu_facts;
  bool menu_sent = false;
  // F4 and Alt+Enter switch the screen at most once per 1500 ms.
  uint32_t screen_switched_at = 0;
  bool screen_switched = false;
  // The window lost the focus: timed waits for a frame do not wait.
  bool paused = false;
  // The cursor the player saw before a script hid it.
  bool cursor_hidden = false;
  CursorShape cursor_before = CursorShape::kArrow;
  // Dropped files: taken only while a script accepts them (mode not 0); the first name kept.
  int32_t drop_mode = 0;
  std::string dropped_name;  // Shift-JIS, empty when none
};

// The skip modes and the Caps Lock latch, as the input logic changes them.
class EngineSkip final : public InputSkip {
 public:
  explicit EngineSkip(Engine& engine) : engine_(engine) {}
  bool auto_mode() override;
  void set_skip_mode(int32_t mode) override;
  void caps_lock_toggle() override;

 private:
  Engine& engine_;
};

// Start-up, once the window exists: the input state reset, the menu bar chosen and trimmed by
// the environment and handed to the platform.
void main_window_open(Engine& engine);
// One window event, to each part of the window in turn: the commands, then the input.
void window_event(Engine& engine, const Event& event);
// The run cycle's input step: this frame's snapshot, and the presses of decide, cancel and
// middle taken from it.
Presses take_cycle_presses(Engine& engine);

// The input slots as the scripts read them.
bool input_down(Engine& engine, int32_t slot);
bool input_take_press(Engine& engine, int32_t slot);
void input_lock(Engine& engine);
void input_unlock(Engine& engine);

// Brings the menu's checks and greyed items up to date (cheap when nothing changed).
void menu_refresh(Engine& engine);
// The item exists in this game's menu and is not greyed: its command may act.
bool menu_command_available(Engine& engine, int32_t command);

void cursor_hide(Engine& engine);
void cursor_restore(Engine& engine);
bool cursor_is_shown(const Engine& engine);

// The release step "ForExec": input back on, the cursor back.
void main_window_release(Engine& engine);

}  // namespace vostel
