// The console_* and backlog_* built-ins: the message console and its history for the scripts.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> console_builtins();

}  // namespace vostel
