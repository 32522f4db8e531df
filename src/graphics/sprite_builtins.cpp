/*
 * Script built-ins for sprites. Each reads its arguments by 1-based index, looks up the sprite by
 * the handle in argument 1 and reports a missing one under the built-in's name. It then calls the
 * sprite and animation functions with the frame time and the graphics change sink, and ends
 * through return_int, mostly with 0. After a reported error the call still returns normally, so
 * the script goes on. The waits instead return false while their sprite is busy. kRows lists the
 * built-ins for registration, and sprite_builtins hands that table out.
 */
#include "graphics/sprite_builtins.h"

#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/engine_pictures.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "graphics/picture_unpack.h"
#include "graphics/sprite_frame.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/value.h"
#include "shell/engine.h"

namespace vostel {
namespace {

Graphics& gfx(Engine& e) { return *e.graphics; }
// Every time given to sprites here is the engine's frame time, so all sprites in one frame see one
// clock.
uint32_t now(const Engine& e) { return frame_time(e); }

// The message text goes through sjis before it reaches script_error.
void report(Engine& e, const char* message) { script_error(e, sjis(message)); }

// The sprite behind the handle, or nullptr after the report `message`.
Sprite* live_sprite(Engine& e, int32_t handle, const char* message) {
  Sprite* s = sprite_find(gfx(e).sprites, handle);
  if (!s) report(e, message);
  return s;
}

// Reads the handle from argument 1.
Sprite* live_sprite_arg(Engine& e, const char* message) {
  return live_sprite(e, builtin_int(e, 1), message);
}

// Keys as the defining built-ins take them after the sprite: (value, duration) pairs and, when
// the count is odd, a last value.
template <typename Value>
struct Keys {
  std::vector<Value> values;
  std::vector<int32_t> times;
  bool odd_last = false;
};

template <typename Value, typename Read>
Keys<Value> read_keys(Engine& e, int32_t argc, Read read) {
  Keys<Value> keys;
  // Arguments from 2 on pair up as (value, duration): with argc 6 the values are arguments 2, 4
  // and 6 and the durations 3 and 5, with 6 as the odd last value; with argc 5 there are two full
  // pairs.
  for (int32_t i = 2; i <= argc; i += 2) {
    keys.values.push_back(read(e, i));
    if (i + 1 <= argc) {
      keys.times.push_back(builtin_int(e, i + 1));
    } else {
      keys.odd_last = true;
    }
  }
  return keys;
}

// The source rectangle the create built-ins were given, or the whole page.
PageRect source_rect(Engine& e, const BuiltinCall& call, const Page& page) {
  // Fewer than five arguments take the whole page; otherwise arguments 2 to 5 are x, y, width and
  // height.
  if (call.argc < 5) return {0, 0, page.width, page.height};
  return {builtin_int(e, 2), builtin_int(e, 3), builtin_int(e, 4), builtin_int(e, 5)};
}

// The destination the create built-ins were given (the front page without one); 0 after the
// report when it is no page.
int32_t destination(Engine& e, const BuiltinCall& call) {
  // Without a sixth argument the sprite is drawn on the screen's front page.
  if (call.argc < 6) return gfx(e).screen.front;
  const int32_t dest = builtin_int(e, 6);
  if (page_is_live(gfx(e).pages, dest)) return dest;
  report(e, "sprite_create : 転送先ページが存在しません");
  return 0;
}

bool create(Engine& e, const BuiltinCall& call, bool transformed) {
  Graphics& g = gfx(e);
  const Page* page = page_find(g.pages, builtin_int(e, 1));
  if (!page) {
    report(e, "sprite_create : ページが存在しません");
    return return_int(e, 0);
  }
  // The destination is the documented sixth argument, so six arguments are a whole call too.
  if (call.argc != 1 && call.argc != 5 && call.argc != 6) {
    report(e, "sprite_create : パラメータは１個か５個(_no, _x, _y, _xl, _y)のどちらかにして下さい");
  }
  // A wrong count was only reported: two to four arguments give the whole page, and seven or more
  // still read arguments 2 to 6.
  PageRect r = source_rect(e, call, *page);
  const int32_t dest = destination(e, call);
  if (!dest) return return_int(e, 0);
  // A size of zero or less is reported and raised to 1, so a 0 by -3 request still makes a 1 by 1
  // sprite.
  if (r.w <= 0 || r.h <= 0) {
    report(e, "sprite_create : 大きさが０以下のスプライトは作成できません");
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
  }
  const Sprite* s = sprite_create(g, page->handle, r, dest, transformed, now(e));
  // A sprite that could not be made answers 0.
  return return_int(e, s ? s->handle : 0);
}

// Gives the picture page its alpha companion when there is one; false after the report when the
// companion cannot serve.
bool attach_companion(Engine& e, EnginePictures& p, const std::string& name, Page& page) {
  // The companion is looked up under the picture's base name with "_" appended; when none is found
  // or it does not load, the page simply goes without alpha.
  const ImageFound companion = image_find(p.context, picture_base_name(name) + "_");
  if (!companion.found) return true;
  Pages& pages = gfx(e).pages;
  const int32_t alpha = image_load(p.context, companion.name);
  const Page* a = page_find(pages, alpha);
  if (!a) return true;
  const Companion fit = companion_fit(page, *a);
  // Only a fitting companion is kept, and the page then owns it; any other companion page is freed
  // before the report.
  if (fit == Companion::kUsed) {
    page.alpha = alpha;
    page.owns_alpha = true;
    return true;
  }
  page_free(pages, alpha, true);
  if (fit == Companion::kNotPaletted) {
    script_errorf(e, sjis("sprite_create_file : ファイル[%s]は8ビットでは有りません").c_str(),
                  companion.name.c_str());
  } else {
    report(e, "sprite_create_file : ページの大きさをそろえる必要が有ります。");
  }
  return false;
}

bool create_file(Engine& e, const BuiltinCall& call, bool transformed) {
  Graphics& g = gfx(e);
  EnginePictures p(e);
  // The file name in argument 1 is turned into text through sjis_c_text before the search.
  const std::string name(sjis_c_text(as_text(builtin_arg(e, 1))));
  const std::optional<std::string> file =
      picture_find_asking(p, e, name, "sprite_create_file : ファイル[%s]が存在しません");
  int32_t handle = file ? image_load(p.context, *file) : 0;
  // A picture that is not found or does not load is replaced by a placeholder page, so a sprite is
  // still made; the companion is only tried for a found file.
  if (!handle) handle = picture_placeholder(e, file ? picture_base_name(*file) : name);
  Page* page = page_find(g.pages, handle);
  if (!page) return return_int(e, 0);
  const PageRect r = source_rect(e, call, *page);
  const int32_t dest = destination(e, call);
  // A sprite that is not made takes its picture along.
  if (!dest || (file && !attach_companion(e, p, name, *page))) {
    page_free(g.pages, handle, true);
    return return_int(e, 0);
  }
  Sprite* s = sprite_create(g, handle, r, dest, transformed, now(e));
  if (!s) {
    page_free(g.pages, handle, true);
    return return_int(e, 0);
  }
  // The sprite owns the page that was loaded for it alone.
  s->owns_page = true;
  return return_int(e, s->handle);
}

// The three waits: the thread waits while the condition holds, a sprite that is gone ends it.
template <typename Busy>
bool sprite_wait(Engine& e, const char* message, Busy busy) {
  const Sprite* s = live_sprite_arg(e, message);
  // A sprite still busy returns false, so the thread keeps waiting; a missing one was reported and
  // ends the wait like a finished one.
  if (s && busy(*s)) return false;
  return return_int(e, 0);
}

template <typename Value, typename Read>
bool define_values(Engine& e, const BuiltinCall& call, KeyAnimation<Value>& anim, Value current,
                   bool sync, const char* too_many, Read read) {
  const Keys<Value> keys = read_keys<Value>(e, call.argc, read);
  // Value tables hold kValueKeys keys, the added end key among them, so 31 come from the script;
  // on overflow the report is made, the keys that fit stay and nothing starts.
  if (!key_define<Value>(anim, keys.values, keys.times, keys.odd_last, KeyDefine::kValues,
                         kValueKeys, current, now(e), sync)) {
    report(e, too_many);
  }
  return return_int(e, 0);
}

int32_t read_int(Engine& e, int32_t i) { return builtin_int(e, i); }
float read_float(Engine& e, int32_t i) { return builtin_float(e, i); }

bool animate_define(Engine& e, const BuiltinCall& call, bool sync) {
  Sprite* s = live_sprite_arg(e, "sprite_animate_define : スプライトが存在しません");
  if (!s) return return_int(e, 0);
  // With only the handle, the cell animation is cleared instead of defined.
  if (call.argc == 1) {
    cell_keys_clear(s->cells);
    return return_int(e, 0);
  }
  const Keys<int32_t> keys = read_keys<int32_t>(e, call.argc, read_int);
  // Cell tables get no end key, so without an odd last value the cells loop; the animation starts
  // with prev 0.
  if (!key_define<int32_t>(s->cells, keys.values, keys.times, keys.odd_last, KeyDefine::kCells,
                           kMaxCellKeys, 0, now(e), sync)) {
    report(e, "sprite_animate_define : アニメデータが多すぎです！");
  }
  return return_int(e, 0);
}

bool alfa_define(Engine& e, const BuiltinCall& call, bool sync) {
  Sprite* s = live_sprite_arg(e, "sprite_alfa_define : スプライトが存在しません");
  if (!s) return return_int(e, 0);
  // Transparency keys start from the sprite's present level.
  return define_values<int32_t>(e, call, s->alfa, s->level, sync,
                                "sprite_alfa_define : アニメデータが多すぎです！", read_int);
}

bool modify_define(Engine& e, const BuiltinCall& call, bool horizontal) {
  Sprite* s = live_sprite_arg(e, horizontal ? "sprite_xmodify_define : スプライトが存在しません"
                                            : "sprite_ymodify_define : スプライトが存在しません");
  if (!s) return return_int(e, 0);
  // Scaling makes the sprite transformed before its keys are set, reporting the plain area it
  // leaves; scales have no synced form.
  sprite_become_transformed(*s, change_sink(gfx(e)));
  return horizontal ? define_values<float>(e, call, s->xs, s->xscale, false,
                                           "sprite_xmodify_define : アニメデータが多すぎです！",
                                           read_float)
                    : define_values<float>(e, call, s->ys, s->yscale, false,
                                           "sprite_ymodify_define : アニメデータが多すぎです！",
                                           read_float);
}

bool modify_set(Engine& e, const BuiltinCall& call, bool horizontal) {
  Sprite* s = live_sprite_arg(e, horizontal ? "sprite_xmodify_set : スプライトが存在しません"
                                            : "sprite_ymodify_set : スプライトが存在しません");
  if (s) {
    sprite_become_transformed(*s, change_sink(gfx(e)));
    // Argument 3 is the time, 0 (at once) when absent.
    sprite_scale_set(*s, horizontal, builtin_float(e, 2), call.argc >= 3 ? builtin_int(e, 3) : 0,
                     now(e));
  }
  return return_int(e, 0);
}

// The four priority moves, reported with the built-in's own name.
bool priority(Engine& e, const BuiltinCall& call, const std::string& name, bool high, bool single) {
  Graphics& g = gfx(e);
  const int32_t handle = builtin_int(e, 1);
  // Both handles are checked here so that each failure gets its own report naming the built-in;
  // sprite_priority then cannot fail.
  if (!sprite_is_live(g.sprites, handle)) {
    script_error(e, name + sjis(" : 第１パラメータのスプライトが存在しません"));
    return return_int(e, 0);
  }
  // Without a second argument, other is 0 and the sprite goes to the very top or bottom.
  const int32_t other = call.argc >= 2 ? builtin_int(e, 2) : 0;
  if (call.argc >= 2 && !sprite_is_live(g.sprites, other)) {
    script_error(e, name + sjis(" : 第２パラメータのスプライトが存在しません"));
    return return_int(e, 0);
  }
  sprite_priority(g.sprites, handle, other, high, single);
  // Reports the sprite's own area so the screen is drawn again in the new order; the handle was
  // checked live above.
  sprite_area_changed(*sprite_find(g.sprites, handle), change_sink(g));
  return return_int(e, 0);
}

}  // namespace

namespace builtin {

void sprite_hide_all(Engine& e) { sprites_hide_all(gfx(e)); }
void sprite_show_all(Engine& e) { sprites_show_all(gfx(e)); }

bool sprite_create(Engine& e, const BuiltinCall& call) { return create(e, call, false); }
bool sprite_create_transform(Engine& e, const BuiltinCall& call) { return create(e, call, true); }
bool sprite_create_file(Engine& e, const BuiltinCall& call) { return create_file(e, call, false); }
bool sprite_create_file_transform(Engine& e, const BuiltinCall& call) {
  return create_file(e, call, true);
}

void sprite_release(Engine& e, int32_t handle) {
  // The graphics-level sprite_release is reached only for a live handle.
  if (live_sprite(e, handle, "sprite_release : スプライトが存在しません")) {
    vostel::sprite_release(gfx(e), handle);
  }
}

// No report here: a missing sprite simply answers 0.
int32_t sprite_is_exist(Engine& e, int32_t value) {
  return sprite_is_live(gfx(e).sprites, value) ? 1 : 0;
}

int32_t sprite_get_page(Engine& e, int32_t handle) {
  const Sprite* s = live_sprite(e, handle, "ps_sprite_get_page: スプライトが存在しません");
  return s ? s->page : 0;
}

bool sprite_paste(Engine& e, const BuiltinCall& call) {
  Sprite* s = live_sprite_arg(e, "sprite_paste : スプライトが存在しません");
  if (!s) return return_int(e, 0);
  Page* page = page_find(gfx(e).pages, builtin_int(e, 2));
  if (!page) {
    report(e, "sprite_paste : 出力先ページが存在しません");
    return return_int(e, 0);
  }
  std::optional<std::pair<int32_t, int32_t>> at;
  // Arguments 3 and 4 give a position; without them, sprite_paste gets no position.
  if (call.argc >= 4) at.emplace(builtin_int(e, 3), builtin_int(e, 4));
  if (const auto drawn = vostel::sprite_paste(gfx(e), *s, *page, at, now(e))) {
    // Only an area actually drawn is told to the page.
    page_changed(e, page->handle, *drawn);
  }
  return return_int(e, 0);
}

bool sprite_move(Engine& e, const BuiltinCall& call) {
  if (Sprite* s = live_sprite_arg(e, "sprite_move : スプライトが存在しません")) {
    // Argument 4 is the time; 0 makes the move land at the next frame step.
    vostel::sprite_move(*s, builtin_int(e, 2), builtin_int(e, 3),
                        call.argc >= 4 ? builtin_int(e, 4) : 0, now(e), change_sink(gfx(e)));
  }
  return return_int(e, 0);
}

bool sprite_move_wait(Engine& e, const BuiltinCall&) {
  return sprite_wait(e, "sprite_move_wait : スプライトが存在しません",
                     [](const Sprite& s) { return s.move_state == 1; });
}

bool sprite_animate_wait(Engine& e, const BuiltinCall&) {
  // Only state 1 counts as busy: a looping animation sets state 2 at its first wrap, so the wait
  // ends there rather than never.
  return sprite_wait(e, "sprite_animate_wait : スプライトが存在しません",
                     [](const Sprite& s) { return s.cells.state == 1; });
}

bool sprite_alfa_wait(Engine& e, const BuiltinCall&) {
  return sprite_wait(e, "sprite_alfa_wait : スプライトが存在しません",
                     [](const Sprite& s) { return s.alfa.state == 1; });
}

int32_t sprite_is_move(Engine& e, int32_t handle) {
  const Sprite* s = live_sprite(e, handle, "is_sprite_move : スプライトが存在しません");
  // A missing sprite is reported and counts as not moving.
  return s && s->move_state == 1 ? 1 : 0;
}

int32_t sprite_pos_x(Engine& e, int32_t handle) {
  const Sprite* s = live_sprite(e, handle, "sprite_tl_set : スプライトが存在しません");
  return s ? vostel::sprite_pos_x(*s) : 0;
}

int32_t sprite_pos_y(Engine& e, int32_t handle) {
  const Sprite* s = live_sprite(e, handle, "sprite_tl_set : スプライトが存在しません");
  return s ? vostel::sprite_pos_y(*s) : 0;
}

bool sprite_animate_define(Engine& e, const BuiltinCall& call) {
  return animate_define(e, call, false);
}
bool sprite_animate_define_sync(Engine& e, const BuiltinCall& call) {
  return animate_define(e, call, true);
}

bool sprite_animate_add(Engine& e, const BuiltinCall& call) {
  Sprite* s = live_sprite_arg(e, "sprite_animate_add : スプライトが存在しません");
  if (!s) return return_int(e, 0);
  const Keys<int32_t> keys = read_keys<int32_t>(e, call.argc, read_int);
  if (!cell_keys_add(s->cells, keys.values, keys.times, keys.odd_last, now(e))) {
    report(e, "sprite_animate_add : アニメデータが多すぎです！");
  }
  return return_int(e, 0);
}

bool sprite_alfa_define(Engine& e, const BuiltinCall& call) { return alfa_define(e, call, false); }
bool sprite_alfa_define_sync(Engine& e, const BuiltinCall& call) {
  return alfa_define(e, call, true);
}

bool sprite_alfa_set(Engine& e, const BuiltinCall& call) {
  if (Sprite* s = live_sprite_arg(e, "sprite_alfa_set : スプライトが存在しません")) {
    vostel::sprite_alfa_set(*s, builtin_int(e, 2), call.argc >= 3 ? builtin_int(e, 3) : 0, now(e),
                            change_sink(gfx(e)));
  }
  return return_int(e, 0);
}

void sprite_tl_set(Engine& e, int32_t handle, int32_t level) {
  if (Sprite* s = live_sprite(e, handle, "sprite_tl_set : スプライトが存在しません")) {
    vostel::sprite_tl_set(*s, level);
  }
}

bool sprite_priority_low(Engine& e, const BuiltinCall& call) {
  return priority(e, call, "sprite_priority_low", false, false);
}
bool sprite_priority_high(Engine& e, const BuiltinCall& call) {
  return priority(e, call, "sprite_priority_high", true, false);
}
bool sprite_priority_low_single(Engine& e, const BuiltinCall& call) {
  return priority(e, call, "sprite_priority_low_single", false, true);
}
bool sprite_priority_high_single(Engine& e, const BuiltinCall& call) {
  return priority(e, call, "sprite_priority_high_single", true, true);
}

bool sprite_rotate(Engine& e, const BuiltinCall& call) {
  if (Sprite* s = live_sprite_arg(e, "sprite_rotate : スプライトが存在しません")) {
    sprite_become_transformed(*s, change_sink(gfx(e)));
    // Argument 3 is the time (0: at once), and a nonzero argument 4 turns without end.
    vostel::sprite_rotate(*s, builtin_float(e, 2), call.argc >= 3 ? builtin_int(e, 3) : 0,
                          call.argc >= 4 && builtin_int(e, 4) != 0, now(e));
  }
  return return_int(e, 0);
}

bool sprite_xmodify_define(Engine& e, const BuiltinCall& call) {
  return modify_define(e, call, true);
}
bool sprite_xmodify_set(Engine& e, const BuiltinCall& call) { return modify_set(e, call, true); }
bool sprite_ymodify_define(Engine& e, const BuiltinCall& call) {
  return modify_define(e, call, false);
}
bool sprite_ymodify_set(Engine& e, const BuiltinCall& call) { return modify_set(e, call, false); }

}  // namespace builtin

namespace {

// Registration rows, one per built-in, checked at compile time by builtin_rows_valid.
constexpr BuiltinDef kRows[] = {
    BUILTIN(sprite_hide_all),
    BUILTIN(sprite_show_all),
    BUILTIN(sprite_create),
    BUILTIN(sprite_create_file),
    BUILTIN(sprite_paste),
    BUILTIN(sprite_create_transform),
    BUILTIN(sprite_create_file_transform),
    BUILTIN(sprite_release),
    BUILTIN(sprite_move),
    BUILTIN(sprite_move_wait),
    BUILTIN(sprite_animate_wait),
    BUILTIN(sprite_alfa_wait),
    BUILTIN(sprite_animate_define),
    BUILTIN(sprite_animate_add),
    BUILTIN(sprite_alfa_define),
    BUILTIN(sprite_animate_define_sync),
    BUILTIN(sprite_alfa_define_sync),
    BUILTIN(sprite_alfa_set),
    BUILTIN(sprite_priority_low),
    BUILTIN(sprite_priority_high),
    BUILTIN(sprite_priority_low_single),
    BUILTIN(sprite_priority_high_single),
    BUILTIN(sprite_tl_set),
    BUILTIN(sprite_pos_x),
    BUILTIN(sprite_pos_y),
    BUILTIN(sprite_is_move),
    BUILTIN(sprite_is_exist),
    BUILTIN(sprite_rotate),
    BUILTIN(sprite_xmodify_define),
    BUILTIN(sprite_xmodify_set),
    BUILTIN(sprite_ymodify_define),
    BUILTIN(sprite_ymodify_set),
    BUILTIN(sprite_get_page),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> sprite_builtins() { return kRows; }

}  // namespace vostel
