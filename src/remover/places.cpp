/*
 * Maps the values of "install.env" to places and file names on this host. of_user collects the
 * user's folders from the host helpers. menu_shortcuts and desktop_shortcut check each Shift-JIS
 * value with is_safe_component before converting it to a host name. The first unsafe value makes
 * the whole result nullopt, with its key written into `why`.
 */
#include "remover/places.h"

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/user_dirs.h"

namespace vostel {
namespace {

constexpr const char* kSuffix = ".desktop";

// `why` may be null. The value is converted lossily to UTF-8 for the message only.
bool check(const char* key, const std::string& value, std::string* why) {
  if (is_safe_component(value)) return true;
  if (why)
    *why = std::string(key) + " \"" + cp932_to_utf8_lossy(value) + "\" is not one folder name";
  return false;
}

}  // namespace

Places Places::of_user() {
  Places p;
  p.settings_root = host_settings_root();
  p.applications = host_applications_dir();
  p.desktop = host_desktop_dir();
  // The INI files get a fixed "vostel/ini" subfolder of the user's configuration folder.
  p.ini_folder = host_user_dir("XDG_CONFIG_HOME", ".config", ".config") + "/vostel/ini";
  return p;
}

std::optional<MenuShortcuts> menu_shortcuts(const InstallEnv& env, std::string* why) {
  const std::string title = install_title(env);
  if (!check("TITLEBAR", title, why)) return std::nullopt;
  MenuShortcuts m;
  // An empty INST_GROUP means no group folder and is not checked; only a given group must be one
  // component.
  if (!env.inst_group.empty()) {
    if (!check("INST_GROUP", env.inst_group, why)) return std::nullopt;
    m.group = cp932_to_host_name(env.inst_group);
  }
  m.folder = cp932_to_host_name(title);
  m.game = cp932_to_host_name(title) + kSuffix;
  // The label is checked on its own, and the title was checked above, so the joined "<title>
  // <label>" is one component too. It is joined in Shift-JIS before the conversion.
  if (!readme_shortcut_target(env).empty()) {
    const std::string label = readme_shortcut_label(env);
    if (!check("INSTREADME", label, why)) return std::nullopt;
    m.readme = cp932_to_host_name(title + " " + label) + kSuffix;
  }
  // The suffix is fixed and the title was already checked, so this name needs no check of its own.
  m.remover = cp932_to_host_name(title + sjis(" アンインストール")) + kSuffix;
  return m;
}

std::optional<std::string> desktop_shortcut(const InstallEnv& env, std::string* why) {
  const std::string title = install_title(env);
  if (!check("TITLEBAR", title, why)) return std::nullopt;
  return cp932_to_host_name(title) + kSuffix;
}

}  // namespace vostel
