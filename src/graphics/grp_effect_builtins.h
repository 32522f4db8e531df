// Built-ins that tint and pixelate rectangles of pages (`grp_extboxfill`, `grp_mulboxfill`,
// `grp_reverse`, `grp_sepia`, `make_mosaic`).
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> grp_effect_builtins();

}  // namespace vostel
