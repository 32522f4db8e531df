#include "shell/shell_builtins.h"

#include "script/interp.h"
#include "shell/engine.h"
#include "shell/startup.h"

namespace vostel {
namespace {

// Ends the program in order, at once, with exit code 0.
bool system_end(Engine& engine, const BuiltinCall&) {
  push_int(engine, 0);
  orderly_end(engine, 0);
}

constexpr BuiltinDef kRows[] = {
    {"system_end", BuiltinKind::kOrdinary, system_end},
};

}  // namespace

std::span<const BuiltinDef> shell_builtins() { return kRows; }

}  // namespace vostel
