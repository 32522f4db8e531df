#include "persist/settings_builtins.h"

#include <string>

#include "persist/settings.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

bool effect_speed_get(Engine& e, const BuiltinCall&) {
  return return_int(e, e.settings->effect_speed);
}
// A speed that the message text sets for the current page will win over the user's once the
// console can set one.
bool moji_speed_get(Engine& e, const BuiltinCall&) { return return_int(e, e.settings->moji_speed); }
bool auto_speed_get(Engine& e, const BuiltinCall&) { return return_int(e, e.settings->auto_speed); }
bool talk_male_get(Engine& e, const BuiltinCall&) { return return_int(e, e.settings->talk_male); }
bool talk_female_get(Engine& e, const BuiltinCall&) {
  return return_int(e, e.settings->talk_female);
}

// Scripts set what they like: no range check, as the engine has always done.
bool store(Engine& engine, int32_t& variable, const char* name) {
  variable = builtin_int(engine, 1);
  settings_set_int(engine, name, variable);
  return return_int(engine, 0);
}

bool effect_speed_set(Engine& e, const BuiltinCall&) {
  return store(e, e.settings->effect_speed, "EffectSpeed");
}
bool moji_speed_set(Engine& e, const BuiltinCall&) {
  return store(e, e.settings->moji_speed, "MojiSpeed");
}
bool auto_speed_set(Engine& e, const BuiltinCall&) {
  return store(e, e.settings->auto_speed, "AutoSpeed");
}

// Playing streams are to follow a new master volume; none play yet.
bool volume_set(Engine& engine, int32_t& variable, const char* name) {
  return store(engine, variable, name);
}

bool music_volume_set(Engine& e, const BuiltinCall&) {
  return volume_set(e, e.settings->music_volume, "MusicVolume");
}
bool voice_volume_set(Engine& e, const BuiltinCall&) {
  return volume_set(e, e.settings->voice_volume, "VoiceVolume");
}
bool sound_volume_set(Engine& e, const BuiltinCall&) {
  return volume_set(e, e.settings->sound_volume, "SoundVolume");
}

std::string text_arg(Engine& engine, int32_t i) {
  return std::string(as_text(builtin_arg(engine, i)));
}

bool registry_set_int(Engine& e, const BuiltinCall&) {
  settings_set_int(e, text_arg(e, 1), builtin_int(e, 2));
  return return_int(e, 0);
}

bool registry_set_string(Engine& e, const BuiltinCall&) {
  settings_set_string(e, text_arg(e, 1), text_arg(e, 2), false);
  return return_int(e, 0);
}

bool registry_get_int(Engine& e, const BuiltinCall&) {
  return return_int(e, settings_get_int(e, text_arg(e, 1), builtin_int(e, 2)));
}

bool registry_get_string(Engine& e, const BuiltinCall&) {
  std::string value;
  settings_get_string(e, text_arg(e, 1), text_arg(e, 2), 512, value);
  push_string(e, value);
  return true;
}

constexpr BuiltinDef kRows[] = {
    {"effect_speed_get", BuiltinKind::kOrdinary, effect_speed_get},
    {"moji_speed_get", BuiltinKind::kOrdinary, moji_speed_get},
    {"auto_speed_get", BuiltinKind::kOrdinary, auto_speed_get},
    {"talk_male_get", BuiltinKind::kOrdinary, talk_male_get},
    {"talk_female_get", BuiltinKind::kOrdinary, talk_female_get},
    {"effect_speed_set", BuiltinKind::kOrdinary, effect_speed_set},
    {"moji_speed_set", BuiltinKind::kOrdinary, moji_speed_set},
    {"auto_speed_set", BuiltinKind::kOrdinary, auto_speed_set},
    {"music_volume_set", BuiltinKind::kOrdinary, music_volume_set},
    {"voice_volume_set", BuiltinKind::kOrdinary, voice_volume_set},
    {"sound_volume_set", BuiltinKind::kOrdinary, sound_volume_set},
    {"registry_set_int", BuiltinKind::kOrdinary, registry_set_int},
    {"registry_set_string", BuiltinKind::kOrdinary, registry_set_string},
    {"registry_get_int", BuiltinKind::kOrdinary, registry_get_int},
    {"registry_get_string", BuiltinKind::kOrdinary, registry_get_string},
};

}  // namespace

std::span<const BuiltinDef> settings_builtins() { return kRows; }

}  // namespace vostel
