// Built-ins of pages: creating and releasing them, their sizes and alpha pages, the front page,
// colour values.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> page_builtins();

}  // namespace vostel
