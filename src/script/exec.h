// Internals shared by the interpreter's files.
#pragma once

#include <cstdint>

namespace vostel {

struct Engine;
struct ScriptThread;

// Executes instructions of the current thread until its turn ends.
void execute(Engine& engine);
// Hands a callee's (or built-in's) result to a frame whose stack ends at `c`: the values
// c .. t-1 are destroyed except the topmost, which becomes the result at c unless `discard`.
void pass_result(ScriptThread& thread, int32_t c, int32_t t, bool discard);

}  // namespace vostel
