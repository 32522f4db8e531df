// Script sound names to data files: the bare file name without drive, folder or extension, with
// ".ogg" when that exists, else with ".wav".
#pragma once

#include <string>
#include <string_view>

#include "sound/sound_host.h"

namespace vostel {

// True with the file name in `out`; false with `out` empty when neither file exists.
bool audio_file_find(SoundHost& host, std::string_view script_name, std::string& out);

}  // namespace vostel
