/*
 * Keeps the engine's settings as escaped "name=value" lines in one text file, whose path is built
 * from the environment's two key names under "Software". Each read parses the whole file and takes
 * the last line whose name matches regardless of letter case. Each write reads the file, drops
 * every line with that name, appends the new line and writes the whole file back atomically. Names
 * and values are cp932 in the engine and UTF-8 in the file. The startup, user and end functions
 * map fixed setting names onto fields of the engine's Settings.
 */
#include "persist/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/host_path.h"
#include "common/keyvalue.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "resource/environment.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Measured after conversion back to cp932; a longer stored value makes the lookup fail, so `out`
// keeps the fallback.
constexpr size_t kValueMax = 511;        // longer stored strings are not taken
constexpr size_t kFileLimit = 4u << 20;  // a values file larger than this is not read

// Backslash, newline and CR are always escaped, so every entry stays on one line. "=" is escaped
// only in names, because parse_line splits at the first unescaped "=": name "a=b" with value "c=d"
// is written as "a\=b=c=d".
std::string escape(std::string_view text, bool is_name) {
  std::string out;
  for (const char c : text) {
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
      case '=':
        out += is_name ? "\\=" : "=";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

// The line split at its first unescaped "=", both sides unescaped; nullopt for a broken line.
std::optional<std::pair<std::string, std::string>> parse_line(std::string_view line) {
  std::string name;
  std::string value;
  std::string* into = &name;
  bool split = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      c = e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else if (c == '=' && !split) {
      split = true;
      into = &value;
      continue;
    }
    into->push_back(c);
  }
  if (!split || name.empty()) return std::nullopt;
  return std::make_pair(std::move(name), std::move(value));
}

// A missing file, a file that is not regular or one over 4 MiB reads as holding no values.
std::vector<std::pair<std::string, std::string>> read_values(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kFileLimit) {
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return settings_parse_file(text.str());
}

// Both sides go back to cp932 first, so the case rule is applied to the engine's own encoding.
bool same_name(std::string_view a, std::string_view b) {
  // Registry names ignore the case of letters; stored names are UTF-8 of the engine's texts.
  return sjis_equal_nocase(utf8_to_cp932_lossy(a), utf8_to_cp932_lossy(b));
}

}  // namespace

// The last line is read even without a trailing newline; empty lines fail parse_line and are
// skipped.
std::vector<std::pair<std::string, std::string>> settings_parse_file(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> values;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (auto pair = parse_line(text.substr(at, end - at))) values.push_back(std::move(*pair));
    at = end + 1;
  }
  return values;
}

std::string settings_format_file(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string file;
  for (const auto& [n, v] : values) file += escape(n, true) + "=" + escape(v, false) + "\n";
  return file;
}

std::optional<std::string> settings_file_path(Engine& engine) {
  const std::string key = "Software\\" + env_string(engine, EnvKey::kRegGlobal) + "\\" +
                          env_string(engine, EnvKey::kRegLocal) + "\\values";
  return host_path_for_write(host_settings_root(), key);
}

int settings_get_string(Engine& engine, std::string_view name, std::string_view fallback,
                        size_t size, std::string& out) {
  // `size` counts a terminating zero, so at most size-1 bytes are kept; size 0 keeps nothing.
  const size_t keep = size > 0 ? size - 1 : 0;
  // `out` holds the fallback before any failure, so every -1 return leaves it there.
  out = sjis_truncate(fallback, keep);
  const auto path = settings_file_path(engine);
  if (!path) return -1;
  const std::string wanted = cp932_to_utf8_lossy(name);
  const auto values = read_values(*path);
  // The walk runs from the end, so the last of several lines with the same name wins.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (!same_name(it->first, wanted)) continue;
    const std::string stored = utf8_to_cp932_lossy(it->second);
    if (stored.size() > kValueMax) return -1;
    out = sjis_truncate(stored, keep);
    return 0;
  }
  return -1;
}

// The unnamed flag asks for a flush; it is ignored, as the comment below explains.
int settings_set_string(Engine& engine, std::string_view name, std::string_view text, bool) {
  const auto path = settings_file_path(engine);
  if (!path) return -1;
  const std::string utf8_name = cp932_to_utf8_lossy(name);
  auto values = read_values(*path);
  values.erase(std::remove_if(values.begin(), values.end(),
                              [&](const auto& v) { return same_name(v.first, utf8_name); }),
               values.end());
  // The text is cut at its first zero byte, as a C string would be.
  values.emplace_back(utf8_name, cp932_to_utf8_lossy(text.substr(0, text.find('\0'))));
  const std::string file = settings_format_file(values);
  const size_t slash = path->rfind('/');
  // The parent folders are created before the write; if that fails, nothing is written.
  if (slash != std::string::npos && !host_make_folders(path->substr(0, slash))) return -1;
  // Every write is whole and synced, so the flush request needs nothing more.
  return write_file_atomic(*path, {reinterpret_cast<const uint8_t*>(file.data()), file.size()})
             ? 0
             : -1;
}

int32_t settings_get_int(Engine& engine, std::string_view name, int32_t fallback) {
  std::string text;
  // The fallback is passed as decimal text and parsed back like any stored value. The return code
  // can be ignored because `text` holds either the stored value or the fallback: with no
  // "GameSpeed" line, "1" yields 1.
  settings_get_string(engine, name, std::to_string(fallback), 512, text);
  return decimal_value(text);
}

int settings_set_int(Engine& engine, std::string_view name, int32_t value) {
  return settings_set_string(engine, name, std::to_string(value), false);
}

void settings_read_startup(Engine& engine) {
  Settings& s = *engine.settings;
  // Stored numbers are clamped to the ranges used, so a stored 7 becomes 4.
  s.nanido = std::clamp(settings_get_int(engine, "NANIDO", 0), 0, 4);
  s.game_speed = std::clamp(settings_get_int(engine, "GameSpeed", 1), 0, 3);
  s.report_no_voice = settings_get_int(engine, "ReprotNoVoice", 1);
  s.report_no_pic = settings_get_int(engine, "ReprotNoPic", 1);
  s.auto_open_error_line = settings_get_int(engine, "AutoOpenErrorLine", 1);
  settings_get_string(engine, "SrcFolder", "scenario\\snr", 260, s.src_folder);
  settings_get_string(engine, "Editor", "none", 260, s.editor);
  s.topmost = settings_get_int(engine, "TOPMOST", 0);
  s.fullscreen_freq = settings_get_int(engine, "FullScFreq", 0);
  s.fullscreen_bits = settings_get_int(engine, "FullScBits", 0);
  s.win_stat = settings_get_int(engine, "WinStat", 0);
  // The stored state is reset to 0 as soon as it is read, so the next start sees 0 unless
  // settings_store_end writes it again.
  settings_set_string(engine, "WinStat", "0", true);
  // -9999 is returned when no position is stored.
  s.win_x = settings_get_int(engine, "WinPosX", -9999);
  s.win_y = settings_get_int(engine, "WinPosY", -9999);
}

void settings_read_user(Engine& engine) {
  Settings& s = *engine.settings;
  // The defaults of these settings come from the environment, not from fixed numbers.
  s.effect_speed = settings_get_int(engine, "EffectSpeed", env_int(engine, EnvKey::kEffectSpeed));
  s.moji_speed = settings_get_int(engine, "MojiSpeed", env_int(engine, EnvKey::kMojiSpeed));
  s.auto_speed = settings_get_int(engine, "AutoSpeed", env_int(engine, EnvKey::kAutoSpeed));
  s.music_volume = settings_get_int(engine, "MusicVolume", env_int(engine, EnvKey::kMusicVol));
  s.voice_volume = settings_get_int(engine, "VoiceVolume", env_int(engine, EnvKey::kVoiceVol));
  s.sound_volume = settings_get_int(engine, "SoundVolume", env_int(engine, EnvKey::kSoundVol));
  s.talk_male = settings_get_int(engine, "TalkMale", env_int(engine, EnvKey::kIsTalkMale));
  s.talk_female = settings_get_int(engine, "TalkFemale", env_int(engine, EnvKey::kIsTalkFemale));
  s.play_music = settings_get_int(engine, "PlayMusic", env_int(engine, EnvKey::kIsPlayMusic));
  s.play_sound = settings_get_int(engine, "PlaySound", env_int(engine, EnvKey::kIsPlaySound));
}

void settings_store_end(Engine& engine, int32_t window_left, int32_t window_top) {
  const Settings& s = *engine.settings;
  // This flag is cleared at the end so that it reads 0 after an orderly exit.
  settings_set_int(engine, "AbnormalTerminateFlg", 0);
  settings_set_int(engine, "WinStat", s.fullscreen ? 1 : 0);
  settings_set_int(engine, "NANIDO", s.nanido);
  settings_set_int(engine, "GameSpeed", s.game_speed);
  settings_set_int(engine, "TOPMOST", s.topmost);
  settings_set_int(engine, "FullScFreq", s.fullscreen_freq);
  settings_set_int(engine, "FullScBits", s.fullscreen_bits);
  // Fullscreen leaves the stored position alone, so the last windowed position survives.
  if (!s.fullscreen) {
    settings_set_int(engine, "WinPosX", window_left);
    settings_set_int(engine, "WinPosY", window_top);
  }
}

}  // namespace vostel
