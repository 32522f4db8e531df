// What the engine does for a game's author while the game runs on loose files (outside release
// mode): the script position in the window title, the running or failing script line opened in
// the author's editor, and a dropped script source handed to the script compiler, which may then
// ask for a restart (shell/main_window.h). The drop link also works in release mode, but only
// once a script has switched it on.
//
// The "Editor" setting is a command line with "%fn%" for the source file and "%line%" for the
// line number. It is split into arguments before anything is put in, and the program is started
// without a shell, so a file name can never change the command (shell/dev_commands.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct Engine;
struct FastFolderExtras;

// Outside release mode: the title becomes "NAME(line)" of the current thread's current frame,
// remembered as the current script position (F11 opens it).
void show_script_position(Engine& engine);
// Outside release mode: the title becomes `text` (Shift-JIS), as the steps of the orderly release
// show their labels.
void set_progress_title(Engine& engine, std::string_view text);

// At start-up, once the settings are read, outside release mode and only while "Editor" is
// "none": the editor table's program, or the user's $VISUAL (else $EDITOR); no editor when there
// is none.
void detect_editor(Engine& engine);
// The fast folder file's lines 2 and 3 become the source folder and the editor command when these
// are still empty. A command taken from there is written to the debug log.
void take_fast_folder_lines(Engine& engine, const FastFolderExtras& extras);

// Opens the source of module `module` (its name without extension) at `line` in the editor;
// nothing in release mode, without an editor, or when the source file cannot be placed.
void open_in_editor(Engine& engine, std::string_view module, int32_t line);
// F11: the current script position in the editor.
void open_script_position(Engine& engine);
// A script error is reported at this line of this module (its normalised name, "START.MJO"):
// opened first when "AutoOpenErrorLine" is on.
void open_error_line(Engine& engine, std::string_view module_name, int32_t line);

// Files (host paths) dropped on the main window while a script accepts them: the first one is
// remembered, its folder becomes the source folder, and the script compiler beside it is started.
void compile_dropped(Engine& engine, const std::vector<std::string>& files);
// Whether the main window takes dropped files (mode not 0); a new mode also forgets the last
// dropped file.
void drop_accept(Engine& engine, int32_t mode);

}  // namespace vostel
