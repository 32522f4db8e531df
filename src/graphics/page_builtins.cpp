/*
 * Script built-ins over the page table. They create pages, optionally with an owned paletted alpha
 * page, and release them after checking the front page and sprites. They also report sizes and
 * alpha links, switch the front page and pack colour values. Handles come from the script, so each
 * built-in looks its page up first and reports a missing one with its own message instead of
 * failing. kRows hands them to the interpreter through page_builtins.
 */
#include "graphics/page_builtins.h"

#include <algorithm>

#include "common/encoding.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "graphics/sprite_frame.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/memory.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

Pages& pages(Engine& engine) { return engine.graphics->pages; }

// A page that does not exist is reported with the built-in's own text; nullptr then.
Page* live_page(Engine& engine, int32_t handle, const char* message) {
  // The report does not stop the caller, so each caller checks for nullptr and falls back to a
  // neutral result.
  Page* page = page_find(pages(engine), handle);
  if (!page) script_error(engine, sjis(message));
  return page;
}

// A blank page of the size the script asked for; a size of 0 or less is reported and taken as 1.
// Memory running out ends the program with the out-of-memory box, as every allocation does.
int32_t create_page(Engine& engine, const BuiltinCall& call, const char* size_message,
                    bool paletted_alpha) {
  int32_t width = builtin_int(engine, 1);
  int32_t height = builtin_int(engine, 2);
  // The third argument is optional: absent or nonzero means full colour, 0 means paletted.
  const bool full_colour = call.argc < 3 || builtin_int(engine, 3) != 0;
  // A width of -3 with a height of 10 is reported and then made as a 1 x 10 page.
  if (width <= 0 || height <= 0) {
    script_error(engine, sjis(size_message));
    width = std::max(width, 1);
    height = std::max(height, 1);
  }
  const int32_t page = page_create_blank(pages(engine), width, height, !full_colour, false);
  if (!page) out_of_memory(engine, "page_alloc");
  if (paletted_alpha) {
    // The alpha page is paletted and the same size, and it is marked as owned so page_release
    // frees it with the page.
    const int32_t alpha = page_create_blank(pages(engine), width, height, true, false);
    if (!alpha) out_of_memory(engine, "page_alloc");
    Page* p = page_find(pages(engine), page);
    p->alpha = alpha;
    p->owns_alpha = true;
  }
  return return_int(engine, page);
}

}  // namespace

namespace builtin {

bool page_create(Engine& e, const BuiltinCall& call) {
  return create_page(e, call, "page_create : 大きさが０以下のページは作成できません", false);
}

bool page_create_withalfa(Engine& e, const BuiltinCall& call) {
  return create_page(e, call, "page_create_withalfa : 大きさが０以下のページは作成できません",
                     true);
}

void page_release(Engine& e, int32_t handle) {
  Page* page = live_page(e, handle, "page_release : ページが存在しません");
  if (!page) return;
  // The page the window shows may not go while it shows it (a kept one stays silently below).
  if (handle == e.graphics->screen.front && !page->persistent) {
    script_error(e, sjis("page_release : 指定されたページはフロントバッファに設定されています\n"
                         "先にフロントバッファを変更してください"));
    return;
  }
  // A page a sprite still shows is refused too, so no sprite is left drawing from a freed page.
  if (page_shown_by_sprite(*e.graphics, handle)) {
    script_error(e, sjis("page_release : 指定されたページはスプライトに参照されています\n"
                         "先にスプライトを解放してください"));
    return;
  }
  // A freed alpha page has its link cleared to 0, which no live page uses as a handle, so this
  // check skips it.
  if (page->owns_alpha && page_is_live(pages(e), page->alpha)) {
    page_free(pages(e), page->alpha, false);
  }
  page_free(pages(e), handle, false);
}

int32_t page_len_x(Engine& e, int32_t handle) {
  const Page* page = live_page(e, handle, "page_len_x : ページが存在しません");
  // Gives 0 for a missing page, after the report.
  return page ? page->width : 0;
}

int32_t page_len_y(Engine& e, int32_t handle) {
  const Page* page = live_page(e, handle, "page_len_y : ページが存在しません");
  return page ? page->height : 0;
}

// No report here: asking about a page that may not exist is what this built-in is for.
int32_t page_is_exist(Engine& e, int32_t handle) { return page_is_live(pages(e), handle) ? 1 : 0; }

void page_set_antidata(Engine& e, int32_t handle, int32_t alpha_handle) {
  Page* page = live_page(e, handle, "set_antidata : 設定の親ページが存在しません");
  if (!page) return;
  const Page* alpha = live_page(e, alpha_handle, "set_antidata : αページが存在しません");
  if (!alpha) return;
  // The alpha page must be paletted and exactly the size of its page; either mismatch is reported
  // and no link is made.
  if (!alpha->paletted) {
    script_error(e, sjis("page_set_antidata : αデータのページは８ビットで無いといけません"));
    return;
  }
  if (alpha->width != page->width || alpha->height != page->height) {
    script_error(e, sjis("page_set_antidata : ページの大きさをそろえる必要が有ります。"));
    return;
  }
  page->alpha = alpha_handle;
}

int32_t get_alfapage(Engine& e, int32_t handle) {
  const Page* page = live_page(e, handle, "get_alfapage : 指定ページが存在しません");
  return page ? page->alpha : 0;
}

int32_t set_frontbuffer(Engine& e, int32_t handle) {
  Screen& screen = e.graphics->screen;
  // The old front handle is returned even when the new page is missing, so the script always gets
  // the previous value.
  const int32_t previous = screen.front;
  const Page* page = live_page(e, handle, "set_frontbuffer : ページが存在しません");
  if (!page) return previous;
  // The whole page is marked changed, so the newly shown page is drawn in full.
  const PageRect whole{0, 0, page->width, page->height};
  set_front_page(screen, pages(e), handle);
  page_changed(e, handle, whole);
  return previous;
}

int32_t get_frontbuffer(Engine& e) { return e.graphics->screen.front; }

// rgb(255, 128, 0) gives 255 + 128 x 256 = 0x80FF: red in the low byte, blue in the third.
int32_t rgb(Engine&, int32_t red, int32_t green, int32_t blue) {
  return rgb_value(red, green, blue);
}

}  // namespace builtin

namespace {

// The rows the interpreter finds these built-ins by; builtin_rows_valid checks them at compile
// time.
constexpr BuiltinDef kRows[] = {
    BUILTIN(page_create),
    BUILTIN(page_create_withalfa),
    BUILTIN(page_release),
    BUILTIN(page_len_x),
    BUILTIN(page_len_y),
    BUILTIN(page_is_exist),
    BUILTIN(page_set_antidata),
    BUILTIN(get_alfapage),
    BUILTIN(set_frontbuffer),
    BUILTIN(get_frontbuffer),
    BUILTIN(rgb),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> page_builtins() { return kRows; }

}  // namespace vostel
