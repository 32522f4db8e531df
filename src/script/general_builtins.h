// The general built-ins: small arithmetic, random numbers, Shift-JIS strings, comma-separated
// fields, reading text files of the game data and the client size.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> general_builtins();

}  // namespace vostel
