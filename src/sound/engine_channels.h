// The script's sound channels as the engine holds them: music, voice, the four sound families,
// the numbered voice and sound channels, the text-voice flags and the gates of the master
// volumes.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostel {

struct Engine;

// The voice cue of a console "v" record: plays the voice as the text-voice flags say (a replayed
// record by the skip flag alone), then clears the male flag and sets the skip flag from
// VOICESKIPDEF.
void voice_text_cue(Engine& engine, std::string_view name, int32_t loop, bool replay);
// The console's reset: the skip flag from VOICESKIPDEF.
void voice_flags_reset(Engine& engine);

}  // namespace vostel
