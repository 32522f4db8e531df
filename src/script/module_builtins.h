// Built-ins that load modules and move control into them: load_library, call,
// call_module_function, call_module_function_by_name, jump_module, jump_function, module_visited.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> module_builtins();

}  // namespace vostel
