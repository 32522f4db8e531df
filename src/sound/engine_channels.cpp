#include "sound/engine_channels.h"

namespace vostel {

void voice_text_cue(Engine&, std::string_view, int32_t, bool) {}
void voice_flags_reset(Engine&) {}
SoundSaveState sound_save_state(Engine&) { return {}; }
void sound_restore_volumes(Engine&, const SoundSaveState&) {}
void sound_restart_music(Engine&, const SoundSaveState&) {}

}  // namespace vostel
