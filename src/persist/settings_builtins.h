// Built-ins of the settings store: the user settings (speeds, volumes, voice switches), the
// registry_* access to any value of the game's settings key, and the switches that report
// missing voices and pictures.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> settings_builtins();

}  // namespace vostel
