// The font built-ins: font files a game brings, the glyph cache, antialiasing, and the fontout
// family that draws strings into pages with each thread's own stack of settings.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> text_builtins();

}  // namespace vostel
