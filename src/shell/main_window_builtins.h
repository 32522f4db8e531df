// Built-ins of the main window: set_desktop_wallpaper.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> main_window_builtins();

}  // namespace vostel
