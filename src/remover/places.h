// Where an installed game leaves its traces on this host, in place of the Windows places the
// removal program knows: the settings that stand in for the registry (the same root `vostel`
// writes to), the application menu for the start menu, the desktop, and a folder for the INI files
// that Windows keeps in its own folder. The shortcut names are those the installer gives, with
// ".desktop" for ".LNK".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "remover/install_env.h"

namespace vostel {

struct Places {
  std::string settings_root;  // …/registry: below it Software/<REG_GLOBAL>/<REG_LOCAL>
  std::string applications;   // the menu: [<INST_GROUP>/]<TITLEBAR>/ below it
  std::string desktop;
  std::string ini_folder;

  // The current user's places, from the environment (XDG variables, HOME, VOSTEL_REGISTRY_ROOT).
  static Places of_user();
};

// The menu entries of a game, as on-disk (UTF-8) names.
struct MenuShortcuts {
  std::optional<std::string> group;   // INST_GROUP's folder, when there is one
  std::string folder;                 // the TITLEBAR folder
  std::string game;                   // "<TITLEBAR>.desktop"
  std::optional<std::string> readme;  // "<TITLEBAR> <INSTREADME>.desktop", when there is a read-me
  std::string remover;                // "<TITLEBAR> アンインストール.desktop"
};

// nullopt (with the offending key and value in `why`) when a value that names a folder or file is
// not one safe path component.
std::optional<MenuShortcuts> menu_shortcuts(const InstallEnv& env, std::string* why);
// "<TITLEBAR>.desktop" on the desktop.
std::optional<std::string> desktop_shortcut(const InstallEnv& env, std::string* why);

}  // namespace vostel
