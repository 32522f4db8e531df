// Built-ins of the mahjong engine (`maj_*`): the wall, the computer players, planning, calls,
// evaluation and the table's rules, all on the game state the scripts keep in named variables.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> maj_builtins();

}  // namespace vostel
