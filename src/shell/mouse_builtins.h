// Built-ins of the mouse: the pointer and its buttons, the cursor, the input lock, click areas
// with their handlers, and the mouse tracker.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> mouse_builtins();

}  // namespace vostel
