// The dialogs scripts open themselves: `select_font`.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> dialog_builtins();

}  // namespace vostel
