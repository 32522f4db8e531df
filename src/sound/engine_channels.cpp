/*
 * Binds the channel logic to the engine. Each entry point builds a short-lived `EngineChannels` on
 * the stack, whose `ChannelEnv` pairs the engine's `SoundChannels` record and `SoundSystem` with a
 * door. That door reads the master settings and skip state and reports missing files. The save and
 * restore functions copy the music names, the loop flag and the family volumes between that record
 * and a `SoundSaveState`, and `sound_restart_music` then starts the music again from it.
 */
#include "sound/engine_channels.h"

#include "persist/settings.h"
#include "resource/environment.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/engine.h"
#include "sound/engine_sound.h"

namespace vostel {
namespace {

class EngineChannelDoor : public ChannelDoor {
 public:
  explicit EngineChannelDoor(Engine& engine) : engine_(engine) {}
  Masters masters() override { return sound_masters(engine_); }
  bool skipping() override { return skipping_now(engine_); }
  // Always in the debug log; in a box only while the author wants missing voices reported.
  void missing_file(std::string_view message) override {
    debug_log(engine_, message);
    // Only a non-zero `report_no_voice` setting turns the message into a script error as well.
    if (engine_.settings->report_no_voice != 0) script_error(engine_, message);
  }

 private:
  Engine& engine_;
};

}  // namespace

// `door_` is declared before `env_`, so `*door_` already exists when `env_` binds a reference to
// it. Reordering the two members would bind `env_` to an empty pointer.
EngineChannels::EngineChannels(Engine& engine)
    : door_(std::make_unique<EngineChannelDoor>(engine)),
      env_{sound_channels(engine), sound_system(engine), *door_} {}

EngineChannels::~EngineChannels() = default;

SoundChannels& sound_channels(Engine& engine) { return engine.sound->channels; }

Masters sound_masters(Engine& engine) {
  const Settings& s = *engine.settings;
  // The integer switches in the settings become booleans by `!= 0`. The three volumes are passed
  // through as stored.
  return {.music = s.music_volume,
          .voice = s.voice_volume,
          .sound = s.sound_volume,
          .talk_male = s.talk_male != 0,
          .talk_female = s.talk_female != 0,
          .play_music = s.play_music != 0,
          .play_sound = s.play_sound != 0};
}

void voice_text_cue(Engine& engine, std::string_view name, int32_t loop, bool replay) {
  EngineChannels channels(engine);
  SoundChannels& c = channels.env().channels;
  // The male and skip flags are read as the script left them. Afterwards the male flag is cleared
  // and the skip flag is reset from the environment, so each flag covers just one voice cue.
  voice_play(channels.env(), name, loop != 0, replay, c.next_male, c.next_skip);
  c.next_male = false;
  voice_flags_reset(engine);
}

void voice_flags_reset(Engine& engine) {
  // The skip default is re-read from the environment each time, so a change to `VOICESKIPDEF`
  // takes effect at the next cue or console reset.
  sound_channels(engine).next_skip = env_int(engine, EnvKey::kVoiceSkipDef) != 0;
}

void sound_reset(Engine& engine) {
  // The flag spares exactly one reset. It is cleared here, so the following reset stops everything
  // again.
  if (engine.interp.keep_sound_once) {
    engine.interp.keep_sound_once = false;
    return;
  }
  EngineChannels channels(engine);
  channels_reset(channels.env());
}

void sound_masters_changed(Engine& engine) {
  EngineChannels channels(engine);
  channels_masters_changed(channels.env());
}

void sound_settings_applied(Engine& engine) {
  EngineChannels channels(engine);
  channels_settings_applied(channels.env());
}

void sound_music_preview(Engine& engine, int32_t master) {
  const FamilyState& music = family(sound_channels(engine), Family::kMusic);
  // Only the playing stream's volume changes: the master passed in is scaled with the music
  // family's script volume, and neither the settings nor the family state is written.
  stream_set_volume(sound_system(engine), music.id, scaled_volume(master, music.volume));
}

SoundSaveState sound_save_state(Engine& engine) {
  SoundChannels& c = sound_channels(engine);
  const FamilyState& music = family(c, Family::kMusic);
  SoundSaveState state;
  // The names are saved only while the music stream reports a non-zero status. A stopped track's
  // remembered names therefore save as empty, while its volume and loop flag are saved regardless.
  if (stream_status(sound_system(engine), music.id) != 0) {
    state.music_name = music.name;
    state.music_loop_name = music.loop_name;
  }
  state.music_volume = music.volume;
  state.music_loop = music.loop ? 1 : 0;
  state.voice_volume = family(c, Family::kVoice).volume;
  for (size_t i = 0; i < state.sound_volume.size(); ++i) {
    // Entry i of `sound_volume` maps to `c.families[kSound1 + i]`, so this relies on the four
    // sound families following `kSound1` in order.
    state.sound_volume[i] = c.families[static_cast<size_t>(Family::kSound1) + i].volume;
  }
  return state;
}

void sound_restore_volumes(Engine& engine, const SoundSaveState& state) {
  SoundChannels& c = sound_channels(engine);
  FamilyState& music = family(c, Family::kMusic);
  music.volume = state.music_volume;
  music.loop = state.music_loop != 0;
  family(c, Family::kVoice).volume = state.voice_volume;
  for (size_t i = 0; i < state.sound_volume.size(); ++i) {
    c.families[static_cast<size_t>(Family::kSound1) + i].volume = state.sound_volume[i];
  }
}

void sound_restart_music(Engine& engine, const SoundSaveState& state) {
  // The volume and loop flag again, so that the music starts as saved whichever way round the
  // load calls the two.
  sound_restore_volumes(engine, state);
  EngineChannels channels(engine);
  if (!state.music_name.empty()) {
    // The saved loop part and loop flag are passed as stored, so a track saved inside its loop
    // part restarts from its first file.
    music_play(channels.env(), state.music_name, state.music_loop_name, state.music_loop != 0);
    return;
  }
  // No music was saved: silence, but the restored volume stays for the next start.
  FamilyState& music = family(channels.env().channels, Family::kMusic);
  // The stream is stopped and the id zeroed so that status checks find no music. The names are
  // cleared so the next save records none. `music.volume` keeps its restored value.
  stream_stop(channels.env().sound, music.id);
  music.id = 0;
  music.name.clear();
  music.loop_name.clear();
}

}  // namespace vostel
