#include "shell/shell_builtins.h"

#include "script/builtin_rows.h"
#include "script/interp.h"
#include "shell/engine.h"
#include "shell/startup.h"

namespace vostel {
namespace builtin {

// Ends the program in order, at once, with exit code 0.
bool system_end(Engine& engine, const BuiltinCall&) {
  push_int(engine, 0);
  orderly_end(engine, 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(system_end),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> shell_builtins() { return kRows; }

}  // namespace vostel
