// Mapping of the games' Windows-style paths ("savedata\\vostel_0001.sav", Shift-JIS) to paths of
// the host file system. Windows matches names without regard to case; here each component is
// looked for exactly first, then among the folder's entries without regard to the case of
// single-byte letters. On-disk names may be UTF-8 (the usual case) or the raw CP932 bytes of a
// game copied from a Windows disk; both are found, UTF-8 first.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct HostDirEntry {
  std::string name;  // on-disk bytes
  bool is_dir = false;
};

// The entries of a folder without "." and "..", sorted by their bytes so that every caller sees
// the same order. Empty when the folder cannot be read.
std::vector<HostDirEntry> host_list_dir(const std::string& host_dir);

// The Shift-JIS form of an on-disk name: its UTF-8 read as text when that works, else the raw
// bytes.
std::string host_name_to_cp932(std::string_view host_name);
// The on-disk name for a Shift-JIS name that is to be created.
std::string cp932_to_host_name(std::string_view cp932_name);

// Joins a host folder and a name ("" and "." as folder mean the current directory).
std::string host_join(std::string_view folder, std::string_view name);

// The existing entry of `host_dir` that the Shift-JIS name `component` means, as its on-disk name.
std::optional<std::string> host_match(const std::string& host_dir, std::string_view component);

// Resolves a relative game path below `root` (a host folder; "" is the current directory) to an
// existing host path. Paths that leave the root ("..", drive letters, absolute paths) are refused.
std::optional<std::string> host_find(const std::string& root, std::string_view game_path);

// The host path to write the game path at below `root`: existing components are reused whatever
// their case, missing ones are named in UTF-8. nullopt when the path would leave the root.
std::optional<std::string> host_path_for_write(const std::string& root, std::string_view game_path);

// Creates a folder and all missing parents. True when it exists afterwards.
bool host_make_folders(const std::string& host_dir);

bool host_is_dir(const std::string& host_path);
bool host_is_file(const std::string& host_path);

// A modification time as the Windows file time: 100-ns units since 1601-01-01.
uint64_t host_file_time(const struct stat& st);
// The same for a path; 0 when it cannot be read.
uint64_t host_file_time(const std::string& host_path);

// True when both paths exist and lie on the same device (the "same drive" of the games).
bool host_same_device(const std::string& a, const std::string& b);

// The absolute form of a host path (relative to the current directory); unchanged on failure.
std::string host_absolute(const std::string& host_path);

// A per-user base folder: $`variable` (XDG_CONFIG_HOME, XDG_DATA_HOME…) when set, else
// $HOME/`below_home`, else `fallback`.
std::string host_user_dir(const char* variable, const char* below_home, const char* fallback);

// The root of the settings that stand in for the registry: $VOSTEL_REGISTRY_ROOT when set, else
// ${XDG_CONFIG_HOME:-~/.config}/vostel/registry. Whatever removes a game finds them here too.
std::string host_settings_root();

}  // namespace vostel
