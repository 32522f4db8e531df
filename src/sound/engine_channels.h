// The script's sound channels as the engine holds them: music, voice, the four sound families,
// the numbered voice and sound channels, the text-voice flags and the gates of the master
// volumes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sound/channels.h"

namespace vostel {

struct Engine;

// The channels with the engine's settings, skip state and reports around them.
class EngineChannels {
 public:
  explicit EngineChannels(Engine& engine);
  ~EngineChannels();
  EngineChannels(const EngineChannels&) = delete;
  EngineChannels& operator=(const EngineChannels&) = delete;
  ChannelEnv& env() { return env_; }

 private:
  std::unique_ptr<ChannelDoor> door_;
  ChannelEnv env_;
};

// The state of the channels, held in the engine's sound record.
SoundChannels& sound_channels(Engine& engine);
// The user's master settings as the channels see them.
Masters sound_masters(Engine& engine);

// Whenever the game's state is reset or released: every stream stopped and the channels
// forgotten, unless the keep-sound flag asks to spare them once (the flag is then cleared).
void sound_reset(Engine& engine);
// A master volume was changed: music, voice and sound follow it.
void sound_masters_changed(Engine& engine);
// The sound settings were confirmed: music and sound effects follow their switches.
void sound_settings_applied(Engine& engine);
// The music track bar of the sound settings moved: the playing music is heard at that master
// volume at once, before anything is stored.
void sound_music_preview(Engine& engine, int32_t master);

// The voice cue of a console "v" record: plays the voice as the text-voice flags say (a replayed
// record by the skip flag alone), then clears the male flag and sets the skip flag from
// VOICESKIPDEF.
void voice_text_cue(Engine& engine, std::string_view name, int32_t loop, bool replay);
// The console's reset: the skip flag from VOICESKIPDEF.
void voice_flags_reset(Engine& engine);

// ---- What a save holds ----
struct SoundSaveState {
  std::string music_name;       // empty when no music plays
  std::string music_loop_name;  // the loop part, or empty
  int32_t music_volume = 1000;
  int32_t music_loop = 0;
  int32_t voice_volume = 1000;
  std::array<int32_t, 4> sound_volume{1000, 1000, 1000, 1000};  // sound, sound2 … sound4
};
SoundSaveState sound_save_state(Engine& engine);
// At a load: the script volumes and the music loop flag.
void sound_restore_volumes(Engine& engine, const SoundSaveState& state);
// After a load's pass reset: the saved music starts again (or stops when none was saved).
void sound_restart_music(Engine& engine, const SoundSaveState& state);

}  // namespace vostel
