// Built-ins of error reporting and the debug log: debugout, debug_mode and the msgbox family.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> report_builtins();

}  // namespace vostel
