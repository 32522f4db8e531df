// Built-ins of the graphic operations on pages (`grp_*`): pixels and fills so far.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> grp_builtins();

}  // namespace vostel
