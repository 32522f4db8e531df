// Built-ins that copy between pages (`grp_copy`, `grp_swap`, `grp_extcopy`, the alpha-table
// copies, `grp_modify_copy`, `grp_modcopy`).
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> grp_copy_builtins();

}  // namespace vostel
