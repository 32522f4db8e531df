// The fast folder: a game on a slow drive can name, in "fastread.inf" (or "fastread.txt"), a
// folder on a fast drive. Copies of the game's archives are kept there and found first, and the
// files the engine writes (saves, logs, caches) go there too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

struct Engine;

// Lines 2 and 3 of the fast folder file, for the developer aids.
struct FastFolderExtras {
  std::optional<std::string> script_source_folder;
  std::optional<std::string> editor_command;
};

// The first reading, at start-up: takes line 1 as the fast folder, creates its "savedata" folder,
// and makes it the base folder unless it lies on the game's own drive.
void fast_folder_read_first(Engine& engine);
// The second reading, once the main window exists: line 1 sets the fast folder again (also when
// it is on the game's drive, so written files still go there); lines 2 and 3 are returned.
FastFolderExtras fast_folder_read_second(Engine& engine);

// Brings the fast folder's copy of `name`.arc up to date with the game's archive: copied when
// missing or older, deleted when the game's archive is gone. Does nothing without a fast folder.
void refresh_archive_copy(Engine& engine, std::string_view name);

// One line of the file as the engine reads it: cut at ";" and "//", blanks and control bytes
// stripped from both ends.
std::string fast_folder_clean_line(std::string_view line);

// The host folder a fast folder line names (relative lines are below the game folder); nullopt
// for a line that names no folder of this system (a drive letter).
std::optional<std::string> fast_folder_host_path(const std::string& game_dir,
                                                 std::string_view line);

}  // namespace vostel
