// Built-ins of the screen: changed areas, the frame lock, the screen shift, full screen.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> screen_builtins();

}  // namespace vostel
