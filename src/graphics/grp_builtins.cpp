/*
 * Script built-ins that read a pixel, set a pixel and fill a box on a page given by its handle.
 * Each finds the page through live_page, draws with the pixel helpers, and hands any rectangle
 * they return to page_changed so that the next frame redraws those tiles.
 */
#include "graphics/grp_builtins.h"

#include "common/encoding.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

Page* live_page(Engine& engine, int32_t handle, const char* message) {
  Page* page = page_find(engine.graphics->pages, handle);
  // The error carries the caller's own message, but the null page is still returned, so every
  // caller must check it.
  if (!page) script_error(engine, sjis(message));
  return page;
}

void changed(Engine& engine, const Page& page, const std::optional<PageRect>& r) {
  // An empty result means nothing was drawn, so no tiles are marked for redrawing.
  if (r) page_changed(engine, page.handle, *r);
}

}  // namespace

namespace builtin {

// -1 outside the page; 0 after a missing page is reported.
int32_t grp_point_get(Engine& e, int32_t handle, int32_t x, int32_t y) {
  const Page* page = live_page(e, handle, "grp_point_get : ページが存在しません");
  if (!page) return 0;
  return pixel_get(*page, x, y).value_or(-1);
}

void grp_point_set(Engine& e, int32_t handle, int32_t x, int32_t y, int32_t colour) {
  Page* page = live_page(e, handle, "grp_point_set : ページが存在しません");
  if (page) changed(e, *page, pixel_set(*page, x, y, colour));
}

void grp_boxfill(Engine& e, int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t colour) {
  Page* page = live_page(e, handle, "grp_boxfill : ページが存在しません");
  if (page) changed(e, *page, box_fill(*page, {x, y, w, h}, colour));
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(grp_point_get),
    BUILTIN(grp_point_set),
    BUILTIN(grp_boxfill),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> grp_builtins() { return kRows; }

}  // namespace vostel
