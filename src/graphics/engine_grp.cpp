/*
 * Small engine-side helpers for the graphic built-ins: finding a page by handle (reporting the
 * built-in's UTF-8 message when there is none), finding its alpha page, and passing a changed
 * rectangle to page_changed only when there is one.
 */
#include "graphics/engine_grp.h"

#include "common/encoding.h"
#include "graphics/copy_ops.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

Page* grp_live_page(Engine& engine, int32_t handle, const char* message) {
  Page* page = page_find(engine.graphics->pages, handle);
  if (!page) grp_report(engine, message);
  return page;
}

Page* grp_alpha_page(Engine& engine, const Page& page) {
  return page_alpha(engine.graphics->pages, page);
}

void grp_report(Engine& engine, const char* message) { script_error(engine, sjis(message)); }

void grp_changed(Engine& engine, const Page& page, const std::optional<PageRect>& r) {
  if (r) page_changed(engine, page.handle, *r);
}

}  // namespace vostel
