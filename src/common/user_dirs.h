// The per-user folders of the desktop that installing and removing a game touch: the application
// menu (${XDG_DATA_HOME:-~/.local/share}/applications) and the desktop, which the user's
// user-dirs.dirs file names (XDG_DESKTOP_DIR, else ~/Desktop).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

// $HOME, or an empty text when it is not set.
std::string host_home_dir();
std::string host_applications_dir();
std::string host_desktop_dir();

// The folder `key` names in the text of a user-dirs.dirs file (shell lines KEY="$HOME/Folder" or
// KEY="/absolute/folder"; the last one wins); nullopt when the file does not name one in a form
// this reading is sure of.
std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view key,
                                           std::string_view home);

}  // namespace vostel
