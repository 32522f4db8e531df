/*
 * Finds the host file or folder for a CP932 game path under a root folder. Each component from
 * sjis_split_path is resolved in the folder found so far: first as its UTF-8 form, then as its raw
 * bytes, then by scanning the sorted listing for a CP932 name equal to it ignoring case.
 * host_path_for_write matches as long as the folders exist and converts the rest without looking
 * them up. The remaining functions are stat-based checks, creation of folders, file times in 100
 * ns units from 1601, and the user's config folders.
 */
#include "common/host_path.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/encoding.h"
#include "common/sjis.h"

namespace vostel {
namespace {

bool host_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Components that would lead out of the root, or that no Windows name can hold. A '/' or NUL
// byte is refused wherever it stands: after a lead byte it is no separator to the game, but the
// host would read it as one (or end the name there).
bool is_escaping(std::string_view component) {
  // Callers skip "." before they get here, so only ".." needs refusing.
  if (component == "..") return true;
  if (component.find('/') != std::string_view::npos) return true;
  if (component.find('\0') != std::string_view::npos) return true;
  // ':' is searched as a CP932 character, not as a raw byte.
  return sjis_find_first(component, ':') != std::string_view::npos;
}

bool is_absolute_game_path(std::string_view game_path) {
  // A leading '\' or '/' would ignore the root, so the path is refused.
  return !game_path.empty() && (game_path[0] == '\\' || game_path[0] == '/');
}

}  // namespace

std::vector<HostDirEntry> host_list_dir(const std::string& host_dir) {
  std::vector<HostDirEntry> entries;
  // An empty folder means the current folder.
  DIR* dir = ::opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    HostDirEntry entry{std::string(name), false};
    // d_type saves a stat per entry; an unknown type or a link is settled by stat, which follows
    // the link.
    if (e->d_type == DT_DIR) {
      entry.is_dir = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      entry.is_dir = host_is_dir(host_join(host_dir, name));
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  // Sorting by bytes makes the result, and so host_match's first case-insensitive hit, independent
  // of readdir order.
  std::sort(entries.begin(), entries.end(),
            [](const HostDirEntry& a, const HostDirEntry& b) { return a.name < b.name; });
  return entries;
}

std::string host_name_to_cp932(std::string_view host_name) {
  // Only well-formed UTF-8 that CP932 can hold is converted; any other name is passed on as its
  // bytes.
  if (is_valid_utf8(host_name)) {
    if (auto cp932 = utf8_to_cp932(host_name)) return *cp932;
  }
  return std::string(host_name);
}

std::string cp932_to_host_name(std::string_view cp932_name) {
  if (auto utf8 = cp932_to_utf8(cp932_name)) return *utf8;
  return std::string(cp932_name);
}

std::string host_join(std::string_view folder, std::string_view name) {
  // ("." , "a") gives "a", ("x", "a") gives "x/a", and ("x/", "a") also gives "x/a".
  if (folder.empty() || folder == ".") return std::string(name);
  std::string out(folder);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::optional<std::string> host_match(const std::string& host_dir, std::string_view component) {
  // Cheapest first: two stat calls, then a full listing. Among several names that differ only in
  // case, the first in sorted order wins.
  if (auto utf8 = cp932_to_utf8(component); utf8 && host_exists(host_join(host_dir, *utf8))) {
    return *utf8;
  }
  const std::string raw(component);
  if (host_exists(host_join(host_dir, raw))) return raw;
  for (const HostDirEntry& e : host_list_dir(host_dir)) {
    if (sjis_equal_nocase(host_name_to_cp932(e.name), component)) return e.name;
  }
  return std::nullopt;
}

std::optional<std::string> host_find(const std::string& root, std::string_view game_path) {
  if (is_absolute_game_path(game_path)) return std::nullopt;
  std::string path = root;
  bool any = false;
  for (const std::string_view part : sjis_split_path(game_path)) {
    if (part == ".") continue;
    if (is_escaping(part)) return std::nullopt;
    auto found = host_match(path, part);
    if (!found) return std::nullopt;
    path = host_join(path, *found);
    any = true;
  }
  // An empty path, or one made only of "." parts, is refused, so the root itself is never
  // returned.
  if (!any) return std::nullopt;
  return path;
}

std::optional<std::string> host_path_for_write(const std::string& root,
                                               std::string_view game_path) {
  if (is_absolute_game_path(game_path)) return std::nullopt;
  std::string path = root;
  bool exists = true;
  bool any = false;
  for (const std::string_view part : sjis_split_path(game_path)) {
    if (part == ".") continue;
    if (is_escaping(part)) return std::nullopt;
    std::optional<std::string> found;
    // Once a component is missing, nothing below it can exist. Later parts are then converted,
    // keeping their raw bytes when they have no UTF-8 form.
    if (exists) found = host_match(path, part);
    if (!found) {
      exists = false;
      found = cp932_to_host_name(part);
    }
    path = host_join(path, *found);
    any = true;
  }
  if (!any) return std::nullopt;
  return path;
}

bool host_make_folders(const std::string& host_dir) {
  if (host_dir.empty()) return true;
  std::string partial;
  size_t i = 0;
  // Creates each prefix in turn: "a/b/c" makes "a", then "a/b", then "a/b/c". A leading '/' gives
  // an empty prefix, which is skipped.
  while (i <= host_dir.size()) {
    const size_t slash = host_dir.find('/', i);
    const size_t end = slash == std::string::npos ? host_dir.size() : slash;
    partial = host_dir.substr(0, end);
    if (!partial.empty() && !host_is_dir(partial)) {
      // EEXIST is tolerated. The final check below decides whether the folder is really there.
      if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  return host_is_dir(host_dir);
}

bool host_is_dir(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.empty() ? "." : host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_is_file(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t host_file_time(const struct stat& st) {
  constexpr int64_t kEpochDifference = 11644473600;  // seconds from 1601-01-01 to 1970-01-01
  const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + kEpochDifference;
  // Times before 1601 come out as 0. The Unix epoch itself gives 11644473600 × 10^7.
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * 10000000u +
         static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u;
}

uint64_t host_file_time(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return 0;
  return host_file_time(st);
}

bool host_same_device(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // If either path cannot be examined, the answer is false.
  if (::stat(a.empty() ? "." : a.c_str(), &sa) != 0) return false;
  if (::stat(b.empty() ? "." : b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev;
}

std::string host_absolute(const std::string& host_path) {
  char buf[PATH_MAX];
  // realpath needs the path to exist. Otherwise the path is returned unchanged, which may leave it
  // relative.
  if (::realpath(host_path.empty() ? "." : host_path.c_str(), buf)) return buf;
  return host_path;
}

std::string host_user_dir(const char* variable, const char* below_home, const char* fallback) {
  // A variable that is set and not empty wins. Otherwise HOME is used with the suffix, and without
  // HOME the fallback, which is relative to the current folder.
  if (const char* dir = std::getenv(variable); dir && *dir) return dir;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/" + below_home;
  }
  return fallback;
}

std::string host_settings_root() {
  // With no override and no XDG_CONFIG_HOME, HOME=/home/u gives "/home/u/.config/vostel/registry".
  if (const char* root = std::getenv("VOSTEL_REGISTRY_ROOT"); root && *root) return root;
  return host_user_dir("XDG_CONFIG_HOME", ".config", ".config") + "/vostel/registry";
}

}  // namespace vostel
