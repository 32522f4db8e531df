// The complete list of the engine's built-ins: 375 names with their kinds.
#pragma once

#include <span>
#include <string_view>

#include "script/builtins.h"

namespace vostel {

struct BuiltinName {
  std::string_view name;
  BuiltinKind kind;
};

std::span<const BuiltinName> builtin_names();

}  // namespace vostel
