#include "sound/engine_channels.h"

namespace vostel {

void voice_text_cue(Engine&, std::string_view, int32_t, bool) {}
void voice_flags_reset(Engine&) {}

}  // namespace vostel
