// The picture built-ins: pages made from picture files, pictures drawn into pages, their sizes
// and whether they exist.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> picture_builtins();

}  // namespace vostel
