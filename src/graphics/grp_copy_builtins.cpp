/*
 * Script built-ins that move pixels between two pages: plain copy, swap, copy at a blend level,
 * copy through a 256-entry table, building a table-mapped page, rotated and scaled copy, and
 * stretched copy. Each one resolves both pages through live_pair and refuses unsupported depth
 * pairs with a report. It then clips or fits the rectangles, draws the colour pixels with the copy
 * or transform helpers, repeats the work on the alpha pages where both pages have one, and tells
 * grp_changed which rectangle of which page was touched. The built-ins that take a BuiltinCall
 * read their arguments by position and always return 0.
 */
#include "graphics/grp_copy_builtins.h"

#include <algorithm>
#include <span>

#include "graphics/alpha_table.h"
#include "graphics/copy_ops.h"
#include "graphics/engine_grp.h"
#include "graphics/transform.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// The two pages of a copy, each reported with the built-in's own text when it does not exist.
struct PagePair {
  Page* src = nullptr;
  Page* dst = nullptr;
  // True only when both pages were found.
  explicit operator bool() const { return src && dst; }
};

PagePair live_pair(Engine& e, int32_t src, int32_t dst, const char* src_missing,
                   const char* dst_missing) {
  PagePair pair;
  pair.src = grp_live_page(e, src, src_missing);
  // The destination is looked up only after the source is found, so a call with two missing pages
  // reports only the source.
  if (pair.src) pair.dst = grp_live_page(e, dst, dst_missing);
  return pair;
}

// A table argument: the first 256 elements of an integer array whose first dimension holds
// them; nullopt for anything shorter or else.
std::optional<AlphaTable> table_argument(Engine& e, int32_t i) {
  const ScriptValue& v = builtin_arg(e, i);
  // The array must have at least 256 in its first dimension and hold at least 256 values; failing
  // either count refuses it.
  if (v.type != kTypeIntArray || !v.a || v.a->extent1 < 256 || v.a->count < 256) {
    return std::nullopt;
  }
  return alpha_table_from(std::span<const int32_t>(v.a->ints(), 256));
}

}  // namespace

namespace builtin {

void grp_copy(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dst,
              int32_t dx, int32_t dy) {
  const PagePair p = live_pair(e, src, dst, "grp_copy : 転送元ページが存在しません",
                               "grp_copy : 転送先ページが存在しません");
  if (!p) return;
  // Full colour to paletted is refused; paletted to full colour goes through.
  if (!p.src->paletted && p.dst->paletted)
    return grp_report(e, "grp_copy : 24Bit->8Bitのコピーです");
  PageRect s{sx, sy, w, h};
  // The destination gets only its corner here; after clip_rect_pair it is the rectangle reported
  // as changed.
  PageRect d{dx, dy, 0, 0};
  // A true result from the clip, or a copy that draws nothing, ends the call before the alpha
  // pages are touched or any change is reported.
  if (clip_rect_pair(*p.src, s, *p.dst, d) || !copy_rect(*p.src, s, *p.dst, d)) return;
  Page* src_alpha = grp_alpha_page(e, *p.src);
  Page* dst_alpha = grp_alpha_page(e, *p.dst);
  // Alpha follows colour only when both pages carry an alpha page; otherwise the destination's
  // alpha is left as it was.
  if (src_alpha && dst_alpha) copy_rect(*src_alpha, s, *dst_alpha, d);
  grp_changed(e, *p.dst, d);
}

void grp_swap(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dst,
              int32_t dx, int32_t dy) {
  const PagePair p = live_pair(e, src, dst, "grp_swap : 転送元ページが存在しません",
                               "grp_swap : 転送先ページが存在しません");
  if (!p) return;
  if (!p.src->paletted && p.dst->paletted)
    return grp_report(e, "grp_swap : 24Bit->8Bitのコピーです");
  // Unlike grp_copy, a swap needs both pages at the same depth, because pixels travel both ways.
  if (p.src->paletted && !p.dst->paletted)
    return grp_report(e, "grp_swap : 8Bit->24Bitのコピーです");
  PageRect s{sx, sy, w, h};
  PageRect d{dx, dy, 0, 0};
  if (clip_rect_pair(*p.src, s, *p.dst, d) || !swap_rect(*p.src, s, *p.dst, d)) return;
  Page* src_alpha = grp_alpha_page(e, *p.src);
  Page* dst_alpha = grp_alpha_page(e, *p.dst);
  if (src_alpha && dst_alpha) swap_rect(*src_alpha, s, *dst_alpha, d);
  // Both pages changed, each in its own rectangle.
  grp_changed(e, *p.src, s);
  grp_changed(e, *p.dst, d);
}

void grp_extcopy(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dst,
                 int32_t dx, int32_t dy, int32_t level) {
  const PagePair p = live_pair(e, src, dst, "grp_extcopy : 転送元ページが存在しません",
                               "grp_extcopy : 転送先ページが存在しません");
  if (!p) return;
  if (p.dst->paletted) return grp_report(e, "grp_extcopy : 転送先に8ビットは指定できません");
  PageRect s{sx, sy, w, h};
  PageRect d{dx, dy, 0, 0};
  if (clip_rect_pair(*p.src, s, *p.dst, d)) return;
  // Any level is forced into 0..255, so 300 becomes 255 and -5 becomes 0.
  level = std::clamp(level, 0, 255);
  const Page* src_alpha = grp_alpha_page(e, *p.src);
  // A source with an alpha page blends through it and is also given the destination's alpha page,
  // which may be null; without one the whole rectangle is drawn at the single level.
  const bool drawn = src_alpha ? copy_rect_alpha(*p.src, *src_alpha, s, *p.dst,
                                                 grp_alpha_page(e, *p.dst), d, level)
                               : copy_rect_level(*p.src, s, *p.dst, d, level);
  if (drawn) grp_changed(e, *p.dst, d);
}

bool grp_alfa_tabled_copy(Engine& e, const BuiltinCall&) {
  // Arguments by position: 1 source, 2 to 5 source rectangle, 6 destination, 7 and 8 destination
  // corner, 9 alpha base page, 10 the table.
  const int32_t base_handle = builtin_int(e, 9);
  const PagePair p = live_pair(e, builtin_int(e, 1), builtin_int(e, 6),
                               "grp_alfa_tabled_copy : 転送元ページが存在しません",
                               "grp_alfa_tabled_copy : 転送先ページが存在しません");
  if (!p) return return_int(e, 0);
  const Page* base =
      grp_live_page(e, base_handle, "grp_alfa_tabled_copy : αのベースページが存在しません");
  if (!base) return return_int(e, 0);
  if (!base->paletted) {
    grp_report(e, "grp_alfa_tabled_copy : αのページが８ビットでは有りません");
    return return_int(e, 0);
  }
  // This catches full colour to paletted with its own message; the later check also refuses
  // paletted to paletted.
  if (!p.src->paletted && p.dst->paletted) {
    grp_report(e, "grp_alfa_tabled_copy : 24Bit->8Bitのコピーです");
    return return_int(e, 0);
  }
  const std::optional<AlphaTable> table = table_argument(e, 10);
  if (!table) {
    grp_report(e, "grp_alfa_tabled_copy : 配列の要素が不足しています。");
    return return_int(e, 0);
  }
  // A blend writes three bytes a pixel: a paletted destination cannot take one.
  if (p.dst->paletted) {
    grp_report(e, "grp_alfa_tabled_copy : 転送先に8ビットは指定できません");
    return return_int(e, 0);
  }
  PageRect s{builtin_int(e, 2), builtin_int(e, 3), builtin_int(e, 4), builtin_int(e, 5)};
  PageRect d{builtin_int(e, 7), builtin_int(e, 8), 0, 0};
  if (clip_rect_pair(*p.src, s, *p.dst, d)) return return_int(e, 0);
  // The check runs after clipping, so the base page only has to cover the part of the source
  // rectangle that survived the clip.
  if (!rect_on_page(*base, s)) {
    grp_report(e, "grp_alfa_tabled_copy : αのベースページが転送元より小さいです");
    return return_int(e, 0);
  }
  if (alpha_tabled_copy(*p.src, s, *p.dst, grp_alpha_page(e, *p.dst), d, *base, *table)) {
    grp_changed(e, *p.dst, d);
  }
  // The script gets 0 whether or not anything was drawn.
  return return_int(e, 0);
}

bool make_alfa_table(Engine& e, const BuiltinCall&) {
  const PagePair p = live_pair(e, builtin_int(e, 1), builtin_int(e, 2),
                               "make_alfa_table : 転送元ページが存在しません",
                               "make_alfa_table : 転送先ページが存在しません");
  if (!p) return return_int(e, 0);
  // The first fault found wins: a full-colour source first, then a full-colour destination.
  const char* fault = !p.src->paletted ? "make_alfa_table : 転送元αのページが８ビットでは有りません"
                      : !p.dst->paletted
                          ? "make_alfa_table : 転送先αのページが８ビットでは有りません"
                          : nullptr;
  std::optional<AlphaTable> table;
  // The table is read only when both pages passed; the assignment inside the test keeps it for the
  // apply below.
  if (!fault && !(table = table_argument(e, 3))) {
    fault = "make_alfa_table : 配列の要素が不足しています。";
  }
  if (fault) {
    grp_report(e, fault);
    return return_int(e, 0);
  }
  alpha_table_apply(*p.src, *p.dst, *table);
  // The whole destination page is marked changed, because the table is applied to all of it.
  grp_changed(e, *p.dst, PageRect{0, 0, p.dst->width, p.dst->height});
  return return_int(e, 0);
}

void grp_modify_copy(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, float angle,
                     float x_scale, float y_scale) {
  const PagePair p = live_pair(e, src, dst, "grp_modify_copy : 転送元ページが存在しません",
                               "grp_modify_copy : 転送先ページが存在しません");
  if (!p) return;
  // No clipping is done here; whatever rotate_scale_copy returns is passed on as the change.
  grp_changed(
      e, *p.dst,
      rotate_scale_copy(*p.src, grp_alpha_page(e, *p.src), {sx, sy, sw, sh}, *p.dst,
                        grp_alpha_page(e, *p.dst), {dx, dy, dw, dh}, angle, x_scale, y_scale));
}

void grp_modcopy(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                 int32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  const PagePair p = live_pair(e, src, dst, "grp_modcopy : 転送元ページが存在しません",
                               "grp_modcopy : 転送先ページが存在しません");
  if (!p) return;
  const PageRect s{sx, sy, sw, sh};
  const PageRect d{dx, dy, dw, dh};
  // stretch_copy fits the source rectangle into the destination one and returns the part drawn, or
  // nothing when nothing was drawn.
  const std::optional<PageRect> changed = stretch_copy(*p.src, s, *p.dst, d);
  if (!changed) return;
  Page* src_alpha = grp_alpha_page(e, *p.src);
  Page* dst_alpha = grp_alpha_page(e, *p.dst);
  // The alpha pages get the same stretch only after the colour stretch drew something.
  if (src_alpha && dst_alpha) stretch_copy(*src_alpha, s, *dst_alpha, d);
  grp_changed(e, *p.dst, changed);
}

}  // namespace builtin

namespace {

// The rows this file exports; builtin_rows_valid checks them at compile time.
constexpr BuiltinDef kRows[] = {
    BUILTIN(grp_copy),        BUILTIN(grp_swap),
    BUILTIN(grp_extcopy),     BUILTIN(grp_alfa_tabled_copy),
    BUILTIN(make_alfa_table), BUILTIN(grp_modify_copy),
    BUILTIN(grp_modcopy),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> grp_copy_builtins() { return kRows; }

}  // namespace vostel
