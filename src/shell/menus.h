// The main window's menu bar: the three layouts the engine chooses from at start-up ("VOSTEL_MAIN",
// "VOSTEL_MAIN_NOCONFIG" with the environment's NOCONFIG, "VOSTEL_MAIN_TOVA" with TOVAMENU) as
// data, with the exact item texts and command numbers, and the state refresh that decides which
// items are checked and which are greyed. Logic only: the engine side hands the result to the
// platform and acts on the commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vostel {

enum MenuCommand : int32_t {
  kCmdQuit = 40001,
  kCmdFullScreen = 40002,
  kCmdWindow = 40003,
  kCmdAbout = 40004,
  kCmdSpeedDialog = 40005,
  kCmdSoundDialog = 40006,
  kCmdCapture = 40007,
  kCmdForcedSkip = 40008,
  kCmdSave = 40009,
  kCmdLoad = 40010,
  kCmdSaveAs = 40011,
  kCmdLoadAs = 40012,
  kCmdReadSkip = 40013,
  kCmdAutoPlay = 40014,
  kCmdBacklog = 40015,
  kCmdTitle = 40017,
  kCmdDifficulty0 = 40018,  // ... 40022
  kCmdGameSpeed0 = 40023,   // ... 40026
  kCmdHelp = 40028,
  kCmdConfig = 40030,
  kCmdScreenOptions = 40034,
};
inline constexpr int32_t kDifficultyCount = 5;
inline constexpr int32_t kGameSpeedCount = 4;

enum class MenuLayout { kMain, kNoConfig, kTova };

// One entry of a menu: a command item, a separator (empty label) or a popup (children).
struct MenuEntry {
  std::string label;  // Shift-JIS, with "&" before the access key and "\t" before the shortcut
  int32_t command = 0;
  bool right = false;  // a popup placed at the right end of the bar
  std::vector<MenuEntry> children;
};

std::vector<MenuEntry> menu_layout(MenuLayout layout);
// Removes the item of `command` wherever it is (with a separator left dangling before it).
void menu_remove(std::vector<MenuEntry>& menu, int32_t command);
bool menu_contains(const std::vector<MenuEntry>& menu, int32_t command);

// What the state of the items follows.
struct MenuFacts {
  bool full_screen = false;
  bool save_allowed = false;
  bool input_locked = false;
  // LOADSAVEDISABLE 1: the four save and load items stay greyed whatever else holds.
  bool load_save_disabled = false;
  int32_t difficulty = 0;
  int32_t game_speed = 1;
  bool operator==(const MenuFacts&) const = default;
};

struct MenuItemState {
  int32_t command = 0;
  bool checked = false;
  bool enabled = true;
  bool operator==(const MenuItemState&) const = default;
};

// The state of every command item of every layout.
std::vector<MenuItemState> menu_states(const MenuFacts& facts);

}  // namespace vostel
