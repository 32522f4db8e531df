// Built-ins of the movie window: movie_play, movie_stop, movie_is_play, movie_volume, movie_wait.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> movie_builtins();

}  // namespace vostel
