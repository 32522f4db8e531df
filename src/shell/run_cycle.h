// The run cycle, the engine's main loop: the clock read once, every script thread one turn, a
// frame when one is due, the window's events, the cycle's presses handed to the threads, a short
// sleep. It is assembled here from the subsystems' own steps, in this order, and returns only
// when a load or a restart is asked for.
#pragma once

#include <cstdint>
#include <optional>

namespace vostel {

struct Engine;

// Cycles until a load or restart is asked for (kTurnLoad or kTurnRestart). With `max_cycles`
// it stops after that many cycles and answers kTurnRun, for those who drive the engine a few
// cycles at a time (tests, benchmarks, fuzzing).
int32_t run_cycle(Engine& engine, std::optional<uint64_t> max_cycles = std::nullopt);

}  // namespace vostel
