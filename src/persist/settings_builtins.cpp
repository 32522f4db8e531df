#include "persist/settings_builtins.h"

#include <string>

#include "persist/settings.h"
#include "resource/sources.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "shell/engine.h"
#include "sound/engine_channels.h"

namespace vostel {
namespace {

// Scripts set what they like: no range check, as the engine has always done.
void store(Engine& engine, int32_t& variable, const char* name, int32_t value) {
  variable = value;
  settings_set_int(engine, name, variable);
}

}  // namespace

namespace builtin {

int32_t effect_speed_get(Engine& e) { return e.settings->effect_speed; }
// A speed that the message text sets for the current page will win over the user's once the
// console can set one.
int32_t moji_speed_get(Engine& e) { return e.settings->moji_speed; }
int32_t auto_speed_get(Engine& e) { return e.settings->auto_speed; }
int32_t talk_male_get(Engine& e) { return e.settings->talk_male; }
int32_t talk_female_get(Engine& e) { return e.settings->talk_female; }

void effect_speed_set(Engine& e, int32_t v) {
  store(e, e.settings->effect_speed, "EffectSpeed", v);
}
void moji_speed_set(Engine& e, int32_t v) { store(e, e.settings->moji_speed, "MojiSpeed", v); }
void auto_speed_set(Engine& e, int32_t v) { store(e, e.settings->auto_speed, "AutoSpeed", v); }

// The playing music, voice and sound follow a new master volume at once.
void music_volume_set(Engine& e, int32_t v) {
  store(e, e.settings->music_volume, "MusicVolume", v);
  sound_masters_changed(e);
}
void voice_volume_set(Engine& e, int32_t v) {
  store(e, e.settings->voice_volume, "VoiceVolume", v);
  sound_masters_changed(e);
}
void sound_volume_set(Engine& e, int32_t v) {
  store(e, e.settings->sound_volume, "SoundVolume", v);
  sound_masters_changed(e);
}

// Keys and texts pass whole, zeros and all.
void registry_set_int(Engine& e, std::string_view key, int32_t value) {
  settings_set_int(e, key, value);
}

void registry_set_string(Engine& e, std::string_view key, std::string_view text) {
  settings_set_string(e, key, text, false);
}

int32_t registry_get_int(Engine& e, std::string_view key, int32_t fallback) {
  return settings_get_int(e, key, fallback);
}

std::string registry_get_string(Engine& e, std::string_view key, std::string_view fallback) {
  std::string value;
  settings_get_string(e, key, fallback, 512, value);
  return value;
}

// Released games never report missing voices or pictures to their players.
int32_t report_no_voice(Engine& engine) {
  return release_mode(engine) ? 0 : engine.settings->report_no_voice;
}

int32_t report_no_pic(Engine& engine) {
  return release_mode(engine) ? 0 : engine.settings->report_no_pic;
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // the user settings
    BUILTIN(effect_speed_get),
    BUILTIN(moji_speed_get),
    BUILTIN(auto_speed_get),
    BUILTIN(talk_male_get),
    BUILTIN(talk_female_get),
    BUILTIN(effect_speed_set),
    BUILTIN(moji_speed_set),
    BUILTIN(auto_speed_set),
    BUILTIN(music_volume_set),
    BUILTIN(voice_volume_set),
    BUILTIN(sound_volume_set),
    // any value of the settings key
    BUILTIN(registry_set_int),
    BUILTIN(registry_set_string),
    BUILTIN(registry_get_int),
    BUILTIN(registry_get_string),
    // the report switches
    BUILTIN(report_no_voice),
    BUILTIN(report_no_pic),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> settings_builtins() { return kRows; }

}  // namespace vostel
