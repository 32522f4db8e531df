// The file patterns of the delete lists: a file name, with "*" and "?" as wildcards, optionally
// after one folder name and a backslash ("savedata\*.*"). The matching files of the game folder
// (or of that one folder in it) are deleted, folders never, and the named folder is removed
// afterwards when it is left empty.
//
// A pattern never reaches outside the game folder: absolute paths, drive letters, "." and ".."
// and more than one folder level are refused, and wildcards count only in the file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "remover/folder_fd.h"

namespace vostel {

struct DeletePattern {
  std::string folder;  // Shift-JIS; empty: the game folder itself
  std::string name;    // Shift-JIS, may hold wildcards; empty: only the folder is removed
};

// The pattern's parts; nullopt with the reason (English, for standard error) when it is refused.
std::optional<DeletePattern> parse_delete_pattern(std::string_view pattern, std::string* why);

// Whether the Shift-JIS `name` matches `pattern`: "*" stands for any run of characters, "?" for
// one character (a double-byte character is one), letters match without regard to case, and
// "*.*" matches every name, with or without a dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Deletes what the pattern names below the open game folder.
void delete_pattern(const FolderFd& game_folder, const DeletePattern& pattern);

}  // namespace vostel
