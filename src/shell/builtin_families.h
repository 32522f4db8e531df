// The built-in families that make up the engine: the interpreter finds its built-ins only
// through the table that this fills, so that the script runtime never depends on the subsystems
// (settings, graphics, shell) whose built-ins it runs.
#pragma once

#include <span>
#include <vector>

#include "script/builtins.h"

namespace vostel {

struct Engine;

// Every family's rows, in the order they are registered.
std::vector<std::span<const BuiltinDef>> builtin_families();
// Adds the rows of every family to the engine's built-in table.
void builtins_register_all(Engine& engine);

}  // namespace vostel
