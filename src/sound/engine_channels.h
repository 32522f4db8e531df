// The script's sound channels as the engine holds them: music, voice, the four sound families,
// the numbered voice and sound channels, the text-voice flags and the gates of the master
// volumes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vostel {

struct Engine;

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
