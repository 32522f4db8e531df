// `remover --install`: makes for the current user what the removal deletes — the menu folder
// with the game's shortcut (running `vostel` on the game folder), the read-me shortcut and the
// removal shortcut (running this program), the desktop shortcut and the settings folder — so that
// packagers can install a game folder, and the pair can be tried end to end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "remover/places.h"

namespace vostel {

struct InstallSetup {
  std::string game_dir;      // absolute host path
  std::string program_path;  // this program (the removal shortcut runs it)
  std::string vostel_path;   // the engine (the game's shortcut runs it)
  Places places;
  std::function<void(const std::string&)> warn;     // a part skipped or failed
  std::function<void(const std::string&)> created;  // a file or folder made
};

// 0 when every part was made, 1 when "install.env" cannot be read or a part failed.
int remover_install(const InstallSetup& setup);

// A desktop entry that runs `argv` (quoted and escaped as the format asks), named `name`, in
// the folder `working_dir` when it is not empty.
std::string desktop_entry(const std::string& name, const std::vector<std::string>& argv,
                          const std::string& working_dir);

}  // namespace vostel
