/*
 * Installs a game's desktop integration from the install environment file in its game folder: the
 * settings folder, menu entries for the game, an optional read-me and the remover, and a desktop
 * shortcut. Each step warns and goes on when it fails or is skipped, and the result is 0 only when
 * every attempted step succeeded.
 */
#include "remover/install.h"

#include <sys/stat.h>

#include <span>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/host_path.h"
#include "common/read_file.h"

namespace vostel {
namespace {

// The string escapes of a desktop entry value.
std::string escape_value(std::string_view s) {
  // One pass over the input, so backslashes added here are never escaped again: a\b becomes a\\b.
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One argument of Exec: always quoted, with the characters the quoting reserves escaped, and "%"
// doubled so that it is no field code.
std::string exec_argument(std::string_view arg) {
  // 50% "x" becomes "50%% \"x\"". The whole Exec line is then escaped again by escape_value, which
  // doubles these backslashes as the string level of the entry.
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// Writes the file atomically, then sets its mode; a failed chmod is ignored. A failed write is
// warned about and reported as false.
bool write_entry(const InstallSetup& setup, const std::string& path, const std::string& text,
                 mode_t mode) {
  std::string error;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (!write_file_atomic(path, std::span<const uint8_t>(bytes, text.size()), &error)) {
    setup.warn("cannot write " + path + ": " + error);
    return false;
  }
  ::chmod(path.c_str(), mode);
  setup.created(path);
  return true;
}

bool make_folder(const InstallSetup& setup, const std::string& path) {
  if (host_make_folders(path)) return true;
  setup.warn("cannot make the folder " + path);
  return false;
}

}  // namespace

std::string desktop_entry(const std::string& name, const std::vector<std::string>& argv,
                          const std::string& working_dir) {
  std::string exec;
  for (const std::string& arg : argv) {
    if (!exec.empty()) exec += ' ';
    exec += exec_argument(arg);
  }
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + escape_value(name) + "\n";
  text += "Exec=" + escape_value(exec) + "\n";
  // A Path line is left out when working_dir is empty, as for the read-me shortcut.
  if (!working_dir.empty()) text += "Path=" + escape_value(working_dir) + "\n";
  text += "Terminal=false\n";
  return text;
}

int remover_install(const InstallSetup& setup) {
  const auto env_path = host_find(setup.game_dir, kInstallEnvName);
  // A missing file and an unreadable one give the same warning, and nothing is made.
  const auto bytes = env_path ? read_host_file(*env_path, {.max_bytes = 16u << 20}) : std::nullopt;
  if (!bytes) {
    setup.warn("cannot read " + host_join(setup.game_dir, kInstallEnvName));
    return 1;
  }
  const InstallEnv env = read_install_env(*bytes);
  const std::string title = cp932_to_utf8_lossy(install_title(env));
  bool ok = true;

  const auto global = reg_global(env);
  const auto local = reg_local(env);
  // Both names must be present and single safe components. One alone is warned about; with
  // neither, the step is silently skipped.
  if (global && local && is_safe_component(*global) && is_safe_component(*local)) {
    // The folder `vostel` writes the settings to, whatever case an existing one has.
    const auto folder =
        host_path_for_write(setup.places.settings_root, "Software\\" + *global + "\\" + *local);
    if (folder && make_folder(setup, *folder)) {
      setup.created(*folder);
    } else {
      ok = false;
    }
  } else if (global || local) {
    setup.warn(
        "skipped the settings folder: REG_GLOBAL and REG_LOCAL must each be one folder name");
  }

  const std::vector<std::string> game_argv = {setup.vostel_path, setup.game_dir};
  std::string why;
  if (const auto menu = menu_shortcuts(env, &why)) {
    std::string folder = setup.places.applications;
    if (menu->group) folder = host_join(folder, *menu->group);
    folder = host_join(folder, menu->folder);
    if (make_folder(setup, folder)) {
      // ok &= keeps a failure once it happens while the remaining entries are still attempted.
      ok &= write_entry(setup, host_join(folder, menu->game),
                        desktop_entry(title, game_argv, setup.game_dir), 0644);
      if (menu->readme) {
        const std::string target = readme_shortcut_target(env);
        // A target that does not resolve inside the game folder skips only the read-me shortcut.
        const auto readme = host_path_for_write(setup.game_dir, target);
        if (readme) {
          ok &= write_entry(setup, host_join(folder, *menu->readme),
                            desktop_entry(cp932_to_utf8_lossy(install_title(env) + " " +
                                                              readme_shortcut_label(env)),
                                          {"xdg-open", *readme}, ""),
                            0644);
        } else {
          setup.warn("skipped the read-me shortcut: \"" + cp932_to_utf8_lossy(target) +
                     "\" is not in the game folder");
        }
      }
      // The remover entry starts this program with the game folder as its argument and its working
      // folder.
      ok &= write_entry(setup, host_join(folder, menu->remover),
                        desktop_entry(cp932_to_utf8_lossy(install_dialog_title(env)),
                                      {setup.program_path, setup.game_dir}, setup.game_dir),
                        0644);
    } else {
      ok = false;
    }
  } else {
    setup.warn("skipped the menu entries: " + why);
  }

  if (const auto shortcut = desktop_shortcut(env, &why)) {
    // Desktops start a shortcut only when it may be run.
    if (make_folder(setup, setup.places.desktop)) {
      ok &= write_entry(setup, host_join(setup.places.desktop, *shortcut),
                        desktop_entry(title, game_argv, setup.game_dir), 0755);
    } else {
      ok = false;
    }
  } else {
    setup.warn("skipped the desktop shortcut: " + why);
  }
  return ok ? 0 : 1;
}

}  // namespace vostel
