// What the function keys and the menu commands of the main window do: save, load and
// configuration requests for the scripts, skip and auto play, the backlog key, full screen and
// the screen capture, the help file, the mahjong options, and the two questions — whether to
// quit and whether to go back to the title.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostel {

struct Engine;
struct Event;

// A key went down: the function keys act (Alt held: Alt+F2, Alt+F3, Alt+F4, Alt+Enter).
void command_key(Engine& engine, const Event& key);
// A menu item was chosen. An item this game's menu does not have, or has greyed, does nothing.
void menu_command(Engine& engine, int32_t command);

// "終了してよろしいですか？": Yes ends the program in order; No lets the game go on.
void quit_question(Engine& engine);
// "タイトルに戻ります。よろしいですか？": Yes ends the pass and starts the game anew.
void title_question(Engine& engine);

// Opens the help file (the environment's HELP_FILE) the way the desktop opens it.
void open_help(Engine& engine);
// Opens an http, https or mailto URL, or a file inside the game folder, with the desktop's
// program for it; false (nothing started) for anything else. `target` is Shift-JIS.
bool open_outside(Engine& engine, std::string_view target);

}  // namespace vostel
