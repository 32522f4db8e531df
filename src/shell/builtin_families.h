// The built-in families that make up the engine: the interpreter finds its built-ins only
// through the table that this fills, so that the script runtime never depends on the subsystems
// (settings, shell) whose built-ins it runs.
#pragma once

namespace vostel {

struct Engine;

// Adds the rows of every family to the engine's built-in table.
void builtins_register_all(Engine& engine);

}  // namespace vostel
