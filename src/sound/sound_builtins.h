// Built-ins of the script's sound: music, voice, the four sound-effect families, the numbered
// voice and sound channels, and whether a sound file exists.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> sound_builtins();

}  // namespace vostel
