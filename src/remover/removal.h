// The removal's work on the host, one function per step of the program's order: the files of the
// game folder, the settings, the menu entries, the desktop shortcut, the INI section, the check
// for files the user keeps, and at the very end the program itself and the emptied folders. What
// does not exist, cannot be deleted or is not empty is passed over in silence; a value or pattern
// that would reach outside its place is passed over with a line on standard error (`warn`).
#pragma once

#include <functional>
#include <string>

#include "remover/install_env.h"
#include "remover/install_lists.h"
#include "remover/places.h"

namespace vostel {

struct RemovalTarget {
  std::string game_dir;      // absolute host path, without a trailing "/" (but "/" itself)
  std::string program_path;  // absolute host path of this program; empty when unknown
  Places places;
  InstallEnv env;
  InstallLists lists;
  std::function<void(const std::string&)> warn;  // one line (UTF-8), without the end of line
};

// The files of the installation ("install.arc", "install.env", "insttscr.rct", "*.gid", then the
// delete list) and, when `delete_saves`, those of the user delete list.
void delete_game_files(const RemovalTarget& t, bool delete_saves);
// The settings folder Software/<REG_GLOBAL>/<REG_LOCAL> with everything below it, then
// Software/<REG_GLOBAL> when nothing else is left in it.
void delete_settings(const RemovalTarget& t);
void delete_menu_shortcuts(const RemovalTarget& t);
void delete_desktop_shortcut(const RemovalTarget& t);
void delete_ini_section(const RemovalTarget& t);

// Whether files the user keeps (saves, anything not the program's own) are left anywhere in the
// game folder.
bool user_files_left(const RemovalTarget& t);
// Whether the folder that holds the game folder is removed too (INSTFOL ends its path).
bool parent_goes_too(const RemovalTarget& t);
// The game folder's parent as a host path.
std::string parent_folder(const std::string& game_dir);
// Deletes the program when it lies in the game folder, then removes the game folder and, when
// `parent_too`, its parent, each only when empty.
void remove_program_and_folders(const RemovalTarget& t, bool parent_too);

}  // namespace vostel
