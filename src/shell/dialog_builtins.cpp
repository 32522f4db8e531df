#include "shell/dialog_builtins.h"

#include <string>

#include "script/builtin_rows.h"
#include "shell/engine.h"
#include "shell/engine_dialogs.h"

namespace vostel {
namespace builtin {

// The face chosen in the font dialog; the face asked for when the player cancels.
std::string select_font(Engine& engine, std::string_view name, int32_t proportional) {
  return vostel::select_font(engine, name, proportional != 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(select_font),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> dialog_builtins() { return kRows; }

}  // namespace vostel
