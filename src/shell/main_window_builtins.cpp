#include "shell/main_window_builtins.h"

#include "script/builtin_rows.h"

namespace vostel {
namespace builtin {

// The engine's statuses: 0 set, 1 to 4 the step that failed. There is no portable way to change
// a desktop's wallpaper, so the answer is always the last one, "the desktop did not take it".
int32_t set_desktop_wallpaper(Engine&, std::string_view /*path*/, int32_t /*style*/) {
  constexpr int32_t kDesktopRefused = 4;
  return kDesktopRefused;
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(set_desktop_wallpaper),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> main_window_builtins() { return kRows; }

}  // namespace vostel
