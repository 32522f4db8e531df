// The settings store: what the player changes (volumes, speeds, window state, mahjong options)
// and what a game author sets for development (editor, source folder, report switches), kept per
// user and per game. The engine's values are registry strings below
// "Software\<REG_GLOBAL>\<REG_LOCAL>"; here that key is the file
//   <root>/Software/<REG_GLOBAL>/<REG_LOCAL>/values
// with root = $VOSTEL_REGISTRY_ROOT, else ${XDG_CONFIG_HOME:-~/.config}/vostel/registry. The file
// is UTF-8 text, one value a line ("Name=value", with \\, \n, \r and \= escaped), and is
// rewritten atomically, so a killed process never leaves half a file. Value names are matched
// without regard to case, as registry names are. Failures are silent: reads give the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostel {

struct Engine;

// The values the engine itself keeps in memory between reading and writing them.
struct Settings {
  // Read at start-up.
  int32_t win_stat = 0;
  int32_t win_x = -9999;
  int32_t win_y = -9999;
  int32_t topmost = 0;
  int32_t fullscreen_freq = 0;
  int32_t fullscreen_bits = 0;
  int32_t nanido = 0;      // mahjong difficulty 0..4
  int32_t game_speed = 1;  // mahjong game speed 0..3
  int32_t report_no_voice = 1;
  int32_t report_no_pic = 1;
  int32_t auto_open_error_line = 1;
  std::string src_folder;  // Shift-JIS
  std::string editor;
  // The user settings, read once the main window shows.
  int32_t effect_speed = 1000;
  int32_t moji_speed = 1000;
  int32_t auto_speed = 1000;
  int32_t music_volume = 650;
  int32_t voice_volume = 1000;
  int32_t sound_volume = 650;
  int32_t talk_male = 1;
  int32_t talk_female = 1;
  int32_t play_music = 1;
  int32_t play_sound = 1;
  // The window state the end store writes.
  bool fullscreen = false;
};

// The host path of the values file; nullopt when the key's names cannot form a path.
std::optional<std::string> settings_file_path(Engine& engine);

// The buffer receives the default, then the stored value when there is one that fits 511 bytes;
// both cut to size - 1 bytes. 0 when the stored value was used, -1 otherwise.
int settings_get_string(Engine& engine, std::string_view name, std::string_view fallback,
                        size_t size, std::string& out);
// 0 on success, -1 on failure. Every write reaches the disk (the file is replaced whole).
int settings_set_string(Engine& engine, std::string_view name, std::string_view text,
                        bool flush = false);
int32_t settings_get_int(Engine& engine, std::string_view name, int32_t fallback);
int settings_set_int(Engine& engine, std::string_view name, int32_t value);

// The start-up read (window state, mahjong options, developer switches); "WinStat" is set to 0
// right after it is read, so a run that dies in full screen starts in a window next time.
void settings_read_startup(Engine& engine);
// The ten user settings, with the environment's defaults.
void settings_read_user(Engine& engine);
// The orderly end's store: "AbnormalTerminateFlg" = 0, window state, mahjong options, and the
// window position unless in full screen.
void settings_store_end(Engine& engine, int32_t window_left, int32_t window_top);

// The file's values, for tests and tools (names and values as stored, UTF-8).
std::vector<std::pair<std::string, std::string>> settings_parse_file(std::string_view text);
// The file's text for these values; settings_parse_file gives them back.
std::string settings_format_file(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace vostel
