// The sprite built-ins: sprites made from pages and picture files, moved, animated, faded,
// turned, scaled, layered, pasted, waited for and released.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> sprite_builtins();

}  // namespace vostel
