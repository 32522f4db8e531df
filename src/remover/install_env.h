// What "install.env" tells the removal program. The file is read twice: as a key-value file (the
// game's title, the folders of its shortcuts and settings, its read-me and INI entry), and as a
// list file of sections that name the files to delete (install_lists.h). All texts stay
// Shift-JIS here; the callers convert them where they meet the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

inline constexpr const char* kInstallEnvName = "install.env";
inline constexpr const char* kPictureName = "insttscr.rct";

// The values as the file gives them, each cut to 127 bytes as the program's buffers cut them; an
// empty text where the key is absent. The accessors below apply the defaults.
struct InstallEnv {
  std::string titlebar;
  std::string inst_group;
  std::string instfol;
  std::string instreadme;
  std::string instreadmefl;
  std::string help_file;
  std::string reg_global;
  std::string reg_local;
  std::string ini_file;
  std::string ini_section;
};

InstallEnv read_install_env(std::string_view file_bytes);

// TITLEBAR, or "ＶＯＳＴＥＬ アプリケーション".
std::string install_title(const InstallEnv& env);
// "%s アンインストール": the main dialog's title, which also names the lock.
std::string install_dialog_title(const InstallEnv& env);
// The read-me button's caption; nullopt when INSTREADME is absent, empty or "-".
std::optional<std::string> readme_button_caption(const InstallEnv& env);
// The file the read-me button opens: INSTREADMEFL, or "readme.txt".
std::string readme_open_name(const InstallEnv& env);
// The file the read-me shortcut stands for: INSTREADMEFL, or HELP_FILE; empty when neither.
std::string readme_shortcut_target(const InstallEnv& env);
// The read-me shortcut's name part: INSTREADME, or "お読みください".
std::string readme_shortcut_label(const InstallEnv& env);
// The values for which "-" (the default) or an empty text means "none".
std::optional<std::string> reg_global(const InstallEnv& env);
std::optional<std::string> reg_local(const InstallEnv& env);
std::optional<std::string> ini_file(const InstallEnv& env);
std::optional<std::string> ini_section(const InstallEnv& env);

// Whether `value` can be used as one component of a host path: no "/", "\\" or NUL anywhere
// (a "/" or NUL after a lead byte would still be one to the host), and not "." or "..". Empty
// texts are not components either.
bool is_safe_component(std::string_view value);

}  // namespace vostel
