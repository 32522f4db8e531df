#include "shell/dev_aids_builtins.h"

#include <string>

#include "script/builtin_rows.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/main_window.h"

namespace vostel {
namespace builtin {

void drop_accept(Engine& engine, int32_t mode) { vostel::drop_accept(engine, mode); }

// The full host path of the file, as the compiler was given it; "" when none was dropped.
std::string drop_file_name(Engine& engine) { return engine.window->dropped_name; }

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(drop_accept),
    BUILTIN(drop_file_name),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> dev_aids_builtins() { return kRows; }

}  // namespace vostel
