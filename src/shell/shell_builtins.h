// Built-ins of the application shell: system_end.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> shell_builtins();

}  // namespace vostel
