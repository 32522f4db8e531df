#include "graphics/screen_builtins.h"

#include "common/encoding.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace builtin {

// The whole page unless all four of x, y, w and h are given.
bool invalidate_rect(Engine& e, const BuiltinCall& call) {
  const int32_t handle = builtin_int(e, 1);
  const Page* page = page_find(e.graphics->pages, handle);
  if (!page) {
    script_error(e, sjis("invalidate_rect : ページが存在しません"));
    return return_int(e, 0);
  }
  PageRect r{0, 0, page->width, page->height};
  if (call.argc >= 5) {
    r = {builtin_int(e, 2), builtin_int(e, 3), builtin_int(e, 4), builtin_int(e, 5)};
  }
  page_changed(e, handle, r);
  return return_int(e, 0);
}

void frame_lock(Engine& e) { ++e.graphics->screen.lock_count; }
void frame_unlock(Engine& e) { --e.graphics->screen.lock_count; }

void screen_shift(Engine& e, int32_t x, int32_t y) {
  ::vostel::screen_shift(e.graphics->screen, x, y);
}

// With an argument it switches; the answer is whether the screen is full afterwards.
bool screen_full(Engine& e, const BuiltinCall& call) {
  if (call.argc >= 1) screen_full_set(e, builtin_int(e, 1) != 0);
  return return_int(e, screen_is_full(e) ? 1 : 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(invalidate_rect), BUILTIN(frame_lock),  BUILTIN(frame_unlock),
    BUILTIN(screen_shift),    BUILTIN(screen_full),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> screen_builtins() { return kRows; }

}  // namespace vostel
