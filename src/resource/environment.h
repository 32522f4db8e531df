// The game's environment file: the window title, client size, settings path, setting defaults,
// text layout and menu switches and the about texts, read once at start-up before anything else
// is made. Other subsystems ask for keys by name, or through the key table below, whose getters
// read a key once and keep it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/keyvalue.h"

namespace vostel {

struct Engine;

// The file's name is what the program keeps as its first text, which holds "VOSTEL.BMP"; a
// program without it reads "vostel.env".
inline constexpr const char* kEnvironmentFileName = "VOSTEL.BMP";
inline constexpr const char* kEnvironmentFallbackName = "vostel.env";

enum class EnvKey : uint8_t {
  kRegGlobal,
  kRegLocal,
  kTitlebar,
  kClientWidth,
  kClientHeight,
  kSpaceIndent,
  kIndentOffset,
  kNamePopup,
  kKinsokuType,
  kGyoutouKinsoku,
  kGyoumatuKinsoku,
  kEraseOnSpace,
  kTovaMenu,
  kNoConfig,
  kNoSaveAs,
  kLoadSaveDisable,
  kHelpFile,
  kEffectSpeed,
  kMojiSpeed,
  kAutoSpeed,
  kMusicVol,
  kVoiceVol,
  kSoundVol,
  kIsTalkMale,
  kIsTalkFemale,
  kIsPlayMusic,
  kIsPlaySound,
  kGenderFree,
  kVoiceSkipDef,
  kNoUpdateOnWait0,
  kAggSkip,
  kMaxFps,
  kCaptureName,
  kAppName,
  kVersion,
  kCopyright,
  kUrl,
  kCount,
};

struct EnvKeyInfo {
  const char* name;
  bool is_string;
  int32_t int_default;
  const char* string_default;  // UTF-8; kept as Shift-JIS
  size_t max_length;           // longest value kept for a string key
};

const EnvKeyInfo& env_key_info(EnvKey key);

struct Environment {
  KeyValueList store;
  bool loaded = false;
  std::array<std::optional<int32_t>, static_cast<size_t>(EnvKey::kCount)> ints;
  std::array<std::optional<std::string>, static_cast<size_t>(EnvKey::kCount)> strings;
};

// Reads the file through the data sources (Ffopen: a file that cannot be opened asks Retry or
// Cancel). 0 after reading.
int env_load(Engine& engine, std::string_view file_name);
// Parses environment text directly (tests, tools).
void env_load_text(Engine& engine, std::string_view text);
const std::string* env_find(const Engine& engine, std::string_view key);
int32_t env_get_int(const Engine& engine, std::string_view key, int32_t fallback);
// The value or the default, cut to size - 1 bytes.
std::string env_get_string(const Engine& engine, std::string_view key, size_t size,
                           std::string_view fallback);
// A key of the table, read once and kept.
int32_t env_int(Engine& engine, EnvKey key);
const std::string& env_string(Engine& engine, EnvKey key);

}  // namespace vostel
