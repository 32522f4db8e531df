/*
 * Carries out each removal step on folders opened as FolderFd, finding entries through folder_find
 * so that names from "install.env" match host entries in any case. Every step takes a
 * RemovalTarget. A value that is not one safe component makes the step warn through t.warn and do
 * nothing. Each step only removes what it finds, so a missing folder or file simply leaves that
 * step with nothing to do. remove_program_and_folders deletes the program itself and the game
 * folder, so it comes after the other steps.
 */
#include "remover/removal.h"

#include <unistd.h>

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/sjis.h"
#include "remover/delete_pattern.h"
#include "remover/folder_fd.h"
#include "remover/ini_section.h"

namespace vostel {
namespace {

// These are deleted whatever the delete lists hold, and before those lists.
constexpr const char* kFixedPatterns[] = {"install.arc", "install.env", "insttscr.rct", "*.gid"};

// The entries of `folder` named `cp932_name` (any case) that are real folders, opened.
std::vector<std::pair<std::string, FolderFd>> folders_named(const FolderFd& folder,
                                                            std::string_view cp932_name) {
  std::vector<std::pair<std::string, FolderFd>> out;
  // Matches that are not folders, and folders that fail to open, are dropped without a warning.
  for (const FolderEntry& e : folder_find(folder, cp932_name)) {
    if (e.kind != EntryKind::kFolder) continue;
    FolderFd child = folder.child(e.name);
    if (child.valid()) out.emplace_back(e.name, std::move(child));
  }
  return out;
}

void remove_files_named(const FolderFd& folder, std::string_view cp932_name) {
  // Every entry that matches in any case is handed to remove_non_folder, not just the first one.
  for (const FolderEntry& e : folder_find(folder, cp932_name)) remove_non_folder(folder, e.name);
}

void delete_list(const RemovalTarget& t, const FolderFd& game,
                 const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    std::string why;
    // A pattern that does not parse is skipped with its reason, and the rest of the list still
    // runs.
    const auto parsed = parse_delete_pattern(pattern, &why);
    if (!parsed) {
      t.warn("skipped the pattern \"" + cp932_to_utf8_lossy(pattern) + "\": " + why);
      continue;
    }
    delete_pattern(game, *parsed);
  }
}

// A value that names a folder or file: nullopt and a warning when it is unsafe.
std::optional<std::string> component(const RemovalTarget& t, const char* key,
                                     const std::string& value, const char* step) {
  if (is_safe_component(value)) return value;
  t.warn(std::string("skipped ") + step + ": " + key + " \"" + cp932_to_utf8_lossy(value) +
         "\" is not one folder name");
  return std::nullopt;
}

// Byte-wise suffix test; the size check keeps substr from starting before the beginning.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

void delete_game_files(const RemovalTarget& t, bool delete_saves) {
  const FolderFd game = FolderFd::open(t.game_dir);
  // A game folder that cannot be opened deletes nothing, without a warning.
  if (!game.valid()) return;
  for (const char* pattern : kFixedPatterns) {
    delete_pattern(game, *parse_delete_pattern(pattern, nullptr));
  }
  delete_list(t, game, t.lists.delfiles);
  // The user list, which holds the saves, is used only when the user ticked the box.
  if (delete_saves) delete_list(t, game, t.lists.delfiles_user);
}

void delete_settings(const RemovalTarget& t) {
  const auto global = reg_global(t.env);
  // Without REG_GLOBAL no settings are touched. REG_LOCAL is optional: without it, only an already
  // empty Software/<REG_GLOBAL> is removed.
  if (!global || !component(t, "REG_GLOBAL", *global, "the settings")) return;
  const auto local = reg_local(t.env);
  if (local && !component(t, "REG_LOCAL", *local, "the settings")) return;
  const FolderFd root = FolderFd::open(t.places.settings_root);
  // Every folder named "Software" in any case is visited, and within it every folder that matches
  // REG_GLOBAL.
  for (const auto& [software_name, software] : folders_named(root, "Software")) {
    for (const auto& [global_name, global_folder] : folders_named(software, *global)) {
      if (local) {
        for (const FolderEntry& e : folder_find(global_folder, *local)) {
          remove_tree(global_folder, e.name);
        }
      }
      // Removes the global folder only when nothing else is left in it, so other programs'
      // settings under the same name survive.
      remove_empty_folder(software, global_name);
    }
  }
}

void delete_menu_shortcuts(const RemovalTarget& t) {
  std::string why;
  const auto menu = menu_shortcuts(t.env, &why);
  if (!menu) {
    t.warn("skipped the menu entries: " + why);
    return;
  }
  const FolderFd applications = FolderFd::open(t.places.applications);
  // The lambda serves both layouts: title folder directly in the menu, or inside the group folder.
  auto in_title_folder = [&](const FolderFd& parent) {
    // The host names are converted back to Shift-JIS so that folder_find compares them in the same
    // encoding as the values.
    for (const auto& [name, folder] : folders_named(parent, host_name_to_cp932(menu->folder))) {
      for (const std::string* file : {&menu->game, &menu->remover}) {
        remove_files_named(folder, host_name_to_cp932(*file));
      }
      if (menu->readme) remove_files_named(folder, host_name_to_cp932(*menu->readme));
      // The title folder goes only once empty; files the installer did not make keep it.
      remove_empty_folder(parent, name);
    }
  };
  if (!menu->group) {
    in_title_folder(applications);
    return;
  }
  for (const auto& [name, group] : folders_named(applications, host_name_to_cp932(*menu->group))) {
    in_title_folder(group);
    // The group folder likewise goes only when no other title folder is left in it.
    remove_empty_folder(applications, name);
  }
}

void delete_desktop_shortcut(const RemovalTarget& t) {
  std::string why;
  const auto shortcut = desktop_shortcut(t.env, &why);
  if (!shortcut) {
    t.warn("skipped the desktop shortcut: " + why);
    return;
  }
  remove_files_named(FolderFd::open(t.places.desktop), host_name_to_cp932(*shortcut));
}

void delete_ini_section(const RemovalTarget& t) {
  const auto file = ini_file(t.env);
  if (!file || !component(t, "INI_FILE", *file, "the INI entry")) return;
  const auto section = ini_section(t.env);
  if (!section || !component(t, "INI_SECTION", *section, "the INI entry")) return;
  const FolderFd folder = FolderFd::open(t.places.ini_folder);
  // Every INI file whose name matches in any case loses the section.
  for (const FolderEntry& e : folder_find(folder, *file)) {
    std::string error;
    const std::string path = host_join(t.places.ini_folder, e.name);
    // Only a failed outcome warns; any other result is passed over.
    if (ini_remove_section(path, *section, &error) == IniOutcome::kFailed) {
      t.warn("cannot remove the section from " + path + ": " + error);
    }
  }
}

bool user_files_left(const RemovalTarget& t) {
  // The program's own file name, lowered. It is empty when program_path is unknown, and then only
  // the "remover.exe" rule excludes anything.
  const std::string own = sjis_to_lower(host_name_to_cp932(sjis_file_part(t.program_path)));
  return any_file_below(FolderFd::open(t.game_dir), [&](std::string_view name) {
    const std::string lower = sjis_to_lower(host_name_to_cp932(name));
    // Any name containing "remover.exe" in any case does not count as a user file.
    if (lower.find("remover.exe") != std::string::npos) return false;
    // Returns true for a file that counts as the user's, so any_file_below can report that one is
    // left.
    return own.empty() || lower != own;
  });
}

// Examples: "/games/foo" gives "/games", "/foo" gives "/", and "foo" gives ".".
std::string parent_folder(const std::string& game_dir) {
  const size_t slash = game_dir.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return game_dir.substr(0, slash);
}

// INSTFOL's backslashes become "/" one character at a time, so a 0x5C trail byte stays as it is.
// The result must end the parent's path in any case. For example, INSTFOL "Soft\Game" with game
// folder "/home/u/Soft/Game/Title" gives parent "/home/u/Soft/Game", which ends with "Soft/Game",
// so the parent goes too.
bool parent_goes_too(const RemovalTarget& t) {
  if (t.env.instfol.empty()) return false;
  std::string tail;
  for (size_t i = 0; i < t.env.instfol.size(); i += sjis_char_len(t.env.instfol, i)) {
    const bool single = sjis_char_len(t.env.instfol, i) == 1;
    tail += single && t.env.instfol[i] == '\\' ? std::string("/")
                                               : t.env.instfol.substr(i, single ? 1 : 2);
  }
  const std::string parent = host_name_to_cp932(parent_folder(t.game_dir));
  return ends_with(sjis_to_lower(parent), sjis_to_lower(tail));
}

void remove_program_and_folders(const RemovalTarget& t, bool parent_too) {
  // With a trailing "/", a sibling such as "/g/foo2" does not count as inside "/g/foo".
  const std::string inside = t.game_dir == "/" ? "/" : t.game_dir + "/";
  if (!t.program_path.empty() && t.program_path.compare(0, inside.size(), inside) == 0) {
    ::unlink(t.program_path.c_str());
  }
  // rmdir fails on a folder that is not empty, and then the parent is not tried at all.
  if (::rmdir(t.game_dir.c_str()) != 0) return;
  if (parent_too) ::rmdir(parent_folder(t.game_dir).c_str());
}

}  // namespace vostel
