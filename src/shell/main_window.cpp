/*
 * Connects the platform window to the input logic, the commands and the menu bar. window_event
 * routes each event, stamped with the frame time, and wraps the engine in an EngineSkip so the
 * input logic can change the skip modes and the Caps Lock latch. main_window_open sizes the input
 * to the screen and builds the menu from the layout the environment selects. menu_refresh then
 * recomputes the item states from MenuFacts and sends only the changed ones. take_cycle_presses
 * takes the snapshot before consuming presses, and the cursor helpers keep a flag so repeated
 * calls do nothing.
 */
#include "shell/main_window.h"

#include <algorithm>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/engine_screen.h"
#include "persist/settings.h"
#include "resource/environment.h"
#include "script/skip.h"
#include "shell/click_areas.h"
#include "shell/commands.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/startup.h"

namespace vostel {
namespace {

MenuLayout chosen_layout(Engine& engine) {
  // TovaMenu is checked first, so it wins when both settings are nonzero.
  if (env_int(engine, EnvKey::kTovaMenu) != 0) return MenuLayout::kTova;
  if (env_int(engine, EnvKey::kNoConfig) != 0) return MenuLayout::kNoConfig;
  return MenuLayout::kMain;
}

// The facts the item states are derived from; menu_refresh compares them against the stored copy
// to decide whether anything needs recomputing.
MenuFacts current_facts(Engine& engine) {
  const MainWindow& window = *engine.window;
  MenuFacts facts;
  facts.full_screen = screen_is_full(engine);
  facts.save_allowed = window.requests.save_allowed;
  facts.input_locked = window.input.locked;
  // Only the value 1 disables loading and saving; other nonzero values do not.
  facts.load_save_disabled = env_int(engine, EnvKey::kLoadSaveDisable) == 1;
  facts.difficulty = engine.settings->nanido;
  facts.game_speed = engine.settings->game_speed;
  return facts;
}

const MenuItemState* state_of(const std::vector<MenuItemState>& states, int32_t command) {
  // A linear search that returns the first entry with that command, or nullptr when there is none.
  const auto found = std::find_if(states.begin(), states.end(),
                                  [&](const MenuItemState& s) { return s.command == command; });
  return found == states.end() ? nullptr : &*found;
}

// The platform's menu: texts in UTF-8, each item in its current state.
std::vector<MenuItem> platform_menu(const std::vector<MenuEntry>& entries,
                                    const std::vector<MenuItemState>& states) {
  std::vector<MenuItem> items;
  for (const MenuEntry& entry : entries) {
    MenuItem item;
    item.label = cp932_to_utf8_lossy(entry.label);
    item.command = entry.command;
    item.right = entry.right;
    // A state is applied only to leaf items; submenu headers and items without a state keep
    // MenuItem's defaults.
    if (const MenuItemState* s = state_of(states, entry.command); s && entry.children.empty()) {
      item.checked = s->checked;
      item.enabled = s->enabled;
    }
    // Recurses on the children; a leaf gets an empty child list.
    item.children = platform_menu(entry.children, states);
    items.push_back(std::move(item));
  }
  return items;
}

InputButton input_button_of(MouseButton button, bool& known) {
  known = true;
  switch (button) {
    case MouseButton::kLeft:
      return InputButton::kLeft;
    case MouseButton::kRight:
      return InputButton::kRight;
    case MouseButton::kMiddle:
      return InputButton::kMiddle;
    default:
      // For any other button `known` is false: window_event then skips the input, but still calls
      // mouse_window_event.
      known = false;
      return InputButton::kLeft;
  }
}

void tool_message(Engine& engine, int32_t message) {
  MainWindow& window = *engine.window;
  switch (message) {
    case kToolRestart:
      // Restarts only while a script accepts drops in mode 2 and a file name has been dropped.
      if (window.drop_mode == 2 && !window.dropped_name.empty()) {
        engine.interp.return_to_title = true;
      }
      break;
    case kToolForgetDrop:
      window.dropped_name.clear();
      break;
    case kToolQuit:
      orderly_end(engine, 0);
    default:
      break;
  }
}

}  // namespace

// The input uses 640×480 until main_window_open resets it to the shell's size.
MainWindow::MainWindow() { input_reset(input, 640, 480); }

bool EngineSkip::auto_mode() { return engine_.skip->auto_mode; }
void EngineSkip::set_skip_mode(int32_t mode) { vostel::set_skip_mode(engine_, mode); }
void EngineSkip::caps_lock_toggle() { engine_.skip->caps_lock = !engine_.skip->caps_lock; }

void main_window_open(Engine& engine) {
  MainWindow& window = *engine.window;
  const Shell& shell = *engine.shell;
  // Must come before input_erase_on_space, because the reset reloads the key flags table.
  input_reset(window.input, shell.width, shell.height);
  // Caps Lock latches skipping: a run starts without it.
  caps_lock_off(engine);
  if (env_int(engine, EnvKey::kEraseOnSpace) != 0) input_erase_on_space(window.input);
  window.layout = chosen_layout(engine);
  window.menu = menu_layout(window.layout);
  // Compared in Shift-JIS without regard to case.
  if (sjis_equal_nocase(env_string(engine, EnvKey::kHelpFile), "none")) {
    menu_remove(window.menu, kCmdHelp);
  }
  if (env_int(engine, EnvKey::kNoSaveAs) == 1) {
    menu_remove(window.menu, kCmdSaveAs);
    menu_remove(window.menu, kCmdLoadAs);
  }
  // Kept so that menu_refresh can compare against them later.
  window.menu_facts = current_facts(engine);
  window.menu_state = menu_states(window.menu_facts);
  engine.platform.menu_set(platform_menu(window.menu, window.menu_state));
  // Until this is set, menu_refresh does nothing.
  window.menu_sent = true;
  engine.platform.window_accept_drops(window.drop_mode != 0);
}

void menu_refresh(Engine& engine) {
  MainWindow& window = *engine.window;
  if (!window.menu_sent) return;
  const MenuFacts facts = current_facts(engine);
  // The usual case of unchanged facts returns before any states are computed.
  if (facts == window.menu_facts) return;
  window.menu_facts = facts;
  const std::vector<MenuItemState> states = menu_states(facts);
  for (const MenuItemState& s : states) {
    const MenuItemState* before = state_of(window.menu_state, s.command);
    // Unchanged items are not sent again, and items the environment removed are never sent.
    if (before && *before == s) continue;
    if (!menu_contains(window.menu, s.command)) continue;
    engine.platform.menu_check(s.command, s.checked);
    engine.platform.menu_enable(s.command, s.enabled);
  }
  window.menu_state = states;
}

bool menu_command_available(Engine& engine, int32_t command) {
  MainWindow& window = *engine.window;
  if (!menu_contains(window.menu, command)) return false;
  // Refreshed first, so the answer reflects the facts as they are now.
  menu_refresh(engine);
  const MenuItemState* s = state_of(window.menu_state, command);
  return s && s->enabled;
}

void window_event(Engine& engine, const Event& e) {
  MainWindow& window = *engine.window;
  Input& input = window.input;
  EngineSkip skip(engine);
  const uint32_t now = engine.interp.frame_time;
  switch (e.type) {
    case EventType::kKeyDown:
      // The command handler sees every key-down, including those with Alt.
      command_key(engine, e);
      // With Alt held a key is the window's (Alt+F4, Alt+Enter), not the game's.
      if (!e.alt) input_key(input, e.key, true, now, skip);
      break;
    case EventType::kKeyUp:
      // Key-ups always reach the input, so a key released while Alt is held still releases its
      // slots.
      input_key(input, e.key, false, now, skip);
      break;
    case EventType::kMouseMove:
      input_mouse_at(input, e.x, e.y);
      break;
    case EventType::kMouseDown:
    case EventType::kMouseUp: {
      // The position is applied first; a point outside the screen releases the three button slots
      // before the button is driven.
      input_mouse_at(input, e.x, e.y);
      bool known = false;
      const InputButton button = input_button_of(e.button, known);
      if (known) input_button(input, button, e.type == EventType::kMouseDown, now, skip);
      mouse_window_event(engine, e);
      break;
    }
    case EventType::kWheel:
      input_wheel(input, e.wheel, now);
      break;
    case EventType::kFocus:
      input_focus_changed(input);
      // Losing the focus pauses the window; gaining it resumes it.
      window.paused = !e.focused;
      break;
    case EventType::kClose:
      quit_question(engine);
      break;
    case EventType::kQuit:
      orderly_end(engine, 0);
    case EventType::kMenuCommand:
      menu_command(engine, e.command);
      break;
    case EventType::kDropFiles:
      compile_dropped(engine, e.files);
      break;
    case EventType::kToolMessage:
      tool_message(engine, e.command);
      break;
  }
}

Presses take_cycle_presses(Engine& engine) {
  Input& input = engine.window->input;
  // The snapshot must come before the takes, which read and clear it.
  input_snapshot(input);
  const uint32_t t = engine.interp.frame_time;
  Presses p;
  p.decide = vostel::input_take_press(input, kSlotDecide, t) != 0;
  p.cancel = vostel::input_take_press(input, kSlotCancel, t) != 0;
  p.middle = vostel::input_take_press(input, kSlotMiddle, t) != 0;
  return p;
}

bool input_down(Engine& engine, int32_t slot) {
  return vostel::input_down(engine.window->input, slot);
}

bool input_take_press(Engine& engine, int32_t slot) {
  // Only whether a fresh press existed is reported; its time is dropped.
  return vostel::input_take_press(engine.window->input, slot, engine.interp.frame_time) != 0;
}

void input_lock(Engine& engine) {
  engine.window->input.locked = true;
  // The locked flag is one of the menu facts, so the menu is refreshed to match.
  menu_refresh(engine);
}

void input_unlock(Engine& engine) {
  engine.window->input.locked = false;
  menu_refresh(engine);
}

void cursor_hide(Engine& engine) {
  MainWindow& window = *engine.window;
  // Does nothing if the cursor is already hidden, so repeated calls do not call the platform
  // again.
  if (window.cursor_hidden) return;
  window.cursor_hidden = true;
  engine.platform.window_set_cursor(CursorShape::kHidden);
}

void cursor_restore(Engine& engine) {
  MainWindow& window = *engine.window;
  if (!window.cursor_hidden) return;
  window.cursor_hidden = false;
  // Puts back the shape stored in cursor_before.
  engine.platform.window_set_cursor(window.cursor_before);
}

bool cursor_is_shown(const Engine& engine) { return !engine.window->cursor_hidden; }

void main_window_release(Engine& engine) {
  // Unlocked without a menu refresh; only the cursor is restored as well.
  engine.window->input.locked = false;
  cursor_restore(engine);
}

}  // namespace vostel
