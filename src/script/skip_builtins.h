// Built-ins of skipping, auto mode and read marks.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> skip_builtins();

}  // namespace vostel
