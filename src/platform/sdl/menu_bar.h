// The game's menu bar drawn with Dear ImGui in a strip at the top of the window, as a window menu
// sits above the client area: one frame of it, and the engine's item texts turned into ImGui's
// (the "&" access-key marks dropped, the text after "\t" shown as the shortcut). The loop that
// lets the player use it belongs to SdlPlatform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vostel {

// The strip's height in window points: the UI font and the padding the layer gives menus.
inline constexpr int32_t kMenuStripHeight = 22;

// An entry of the bar or of an open menu as it was drawn, in window points (tests click them).
struct MenuSpot {
  std::string label;  // as the engine gave it
  int32_t command = 0;
  Rect rect;
};

struct MenuBarFrame {
  std::optional<int32_t> command;  // the item chosen in this frame
  bool menu_open = false;          // a menu of the bar is open after this frame
};

// The text ImGui shows for an item text: "終了(&X)\tAlt+F4" gives "終了(X)" and "Alt+F4".
std::string menu_text(const std::string& label, std::string* shortcut);

// Submits the bar for one ImGui frame. `open_first` opens the first menu (F10 and Alt).
// `spots`, when given, receives where each entry was drawn.
MenuBarFrame show_menu_bar(const std::vector<MenuItem>& bar, bool open_first,
                           std::vector<MenuSpot>* spots);

}  // namespace vostel
