// Built-ins of saves and system data: save points and the snapshot's text and thumbnail, slot
// files, the named save and load, the script's own menu screen, the switches that allow saving,
// and the name flags kept in the system data.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> save_builtins();

}  // namespace vostel
