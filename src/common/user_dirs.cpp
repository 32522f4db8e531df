/*
 * Finds the user's application-menu and desktop folders. The desktop folder comes from reading at
 * most 64 KiB of user-dirs.dirs and parsing its XDG_DESKTOP_DIR lines. When the file cannot be
 * read or names no usable folder, home joined with "Desktop" is the answer.
 */
#include "common/user_dirs.h"

#include <cstdlib>

#include "common/host_path.h"
#include "common/read_file.h"

namespace vostel {
namespace {

// The quoted value of one line, with backslash escapes undone; nullopt for any other form.
std::optional<std::string> quoted(std::string_view v) {
  // A bare, unquoted value is refused.
  if (v.size() < 2 || v.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '"') {
      // Only blanks may follow the closing quote.
      if (v.find_first_not_of(" \t\r", i + 1) != std::string_view::npos) return std::nullopt;
      return out;
    }
    // A backslash makes the next byte literal, so "\"/a\\\"b\"" yields /a"b. A value with no
    // closing quote is refused.
    if (v[i] == '\\') {
      if (++i == v.size()) return std::nullopt;
    } else if (v[i] == '$' || v[i] == '`') {
      return std::nullopt;  // only a leading $HOME is understood, handled by the caller
    }
    out += v[i];
  }
  return std::nullopt;
}

}  // namespace

std::string host_home_dir() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

std::string host_applications_dir() {
  return host_user_dir("XDG_DATA_HOME", ".local/share", ".local/share") + "/applications";
}

std::string host_desktop_dir() {
  const std::string home = host_home_dir();
  const std::string file =
      host_user_dir("XDG_CONFIG_HOME", ".config", ".config") + "/user-dirs.dirs";
  if (const auto text = read_host_file(file, {.max_bytes = 64u << 10})) {
    if (auto dir = user_dirs_entry(*text, "XDG_DESKTOP_DIR", home)) return *dir;
  }
  return host_join(home, "Desktop");
}

std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view key,
                                           std::string_view home) {
  std::optional<std::string> found;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    // The key must be followed at once by '=', so "KEY =" or a longer key that shares the prefix
    // does not match.
    if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "=") continue;
    std::string_view value = line.substr(key.size() + 1);
    std::string prefix;
    // "$HOME" may open the value; anything else must be an absolute path.
    if (value.substr(0, 6) == "\"$HOME") {
      // With no home known, $HOME lines are skipped rather than read as relative paths.
      if (home.empty()) continue;
      prefix = std::string(home);
      value = value.substr(6);
      // The rest gets its opening quote back so that quoted() parses it alone. "$HOME/Desktop"
      // with home /home/u gives /home/u/Desktop, and "$HOME" alone gives the home folder. "$HOMEX"
      // is refused because its rest does not start with '/'.
      const auto rest = quoted("\"" + std::string(value));
      if (!rest || (!rest->empty() && (*rest)[0] != '/')) continue;
      found = prefix + *rest;
    } else {
      const auto path = quoted(value);
      if (!path || path->empty() || (*path)[0] != '/') continue;
      found = *path;
    }
  }
  // A refused line leaves any earlier match in place, so the last line that parses wins.
  return found;
}

}  // namespace vostel
