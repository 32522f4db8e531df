// Built-ins of the developer aids: drop_accept, drop_file_name.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> dev_aids_builtins();

}  // namespace vostel
