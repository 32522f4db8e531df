// Built-ins that reach variables by name and make arrays: get_variable, set_variable,
// int/fixed/string_array_create and _release.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> variable_builtins();

}  // namespace vostel
