// The batch file through which the removal program deletes itself on Windows, where a running
// program's file cannot be deleted: it waits in a loop until the program has ended and its file
// is gone, removes the game folder (and the folder above it when that goes too), and deletes
// itself. Kept for a Windows build; on this host the program deletes its own file directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

inline constexpr const char* kSuicideBatchName = "VostelSuicide.bat";

// The batch text (Windows paths, Shift-JIS, lines ending in CR LF): `program` is the program's own
// path, `game_folder` the folder to remove, `parent` the folder above when it goes too, `batch` the
// batch file's own path.
std::string suicide_batch_text(std::string_view program, std::string_view game_folder,
                               std::optional<std::string_view> parent, std::string_view batch);

}  // namespace vostel
