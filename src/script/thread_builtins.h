// Built-ins of script threads, events, timers and waits.
#pragma once

#include <span>

#include "script/builtins.h"

namespace vostel {

std::span<const BuiltinDef> thread_builtins();

// A wait's deadline has come: now is at or past it, or it lies more than 12 hours ahead (the
// clock jumped).
bool deadline_passed(uint32_t now, int32_t deadline);

}  // namespace vostel
