/*
 * Script built-ins that recolour a rectangle of one page in place (blended fill, multiplied fill,
 * inversion, sepia) or pixelate a rectangle of one page onto another. Each one finds its pages
 * through grp_live_page and refuses paletted pages where its effect helper handles only full
 * colour. It then runs the helper and reports the rectangle the helper returns through
 * grp_changed.
 */
#include "graphics/grp_effect_builtins.h"

#include "graphics/effects.h"
#include "graphics/engine_grp.h"
#include "script/builtin_rows.h"
#include "script/general.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {

namespace builtin {

void grp_extboxfill(Engine& e, int32_t page, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t colour, int32_t level) {
  Page* p = grp_live_page(e, page, "grp_extboxfill : ページが存在しません");
  // No paletted check here, unlike the two fills below.
  if (p) grp_changed(e, *p, box_fill_level(*p, {x, y, w, h}, colour, level));
}

void grp_mulboxfill(Engine& e, int32_t page, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t colour) {
  Page* p = grp_live_page(e, page, "grp_mulboxfill : ページが存在しません");
  if (!p) return;
  if (p->paletted) return grp_report(e, "grp_mulboxfill : 256色には対応していません。");
  grp_changed(e, *p, box_multiply(*p, {x, y, w, h}, colour));
}

void grp_reverse(Engine& e, int32_t page, int32_t x, int32_t y, int32_t w, int32_t h) {
  Page* p = grp_live_page(e, page, "grp_reverse : ページが存在しません");
  if (!p) return;
  if (p->paletted) return grp_report(e, "grp_reverse : 256色には対応していません。");
  grp_changed(e, *p, box_reverse(*p, {x, y, w, h}));
}

// The eighth argument, when given, keeps that much of the old picture.
bool grp_sepia(Engine& e, const BuiltinCall& call) {
  Page* p = grp_live_page(e, builtin_int(e, 1), "grp_sepia : ページが存在しません");
  if (p) {
    const PageRect r{builtin_int(e, 2), builtin_int(e, 3), builtin_int(e, 4), builtin_int(e, 5)};
    // Only a call with at least eight arguments passes a keep amount; with fewer, the helper gets
    // nullopt.
    const std::optional<int32_t> keep =
        call.argc >= 8 ? std::optional<int32_t>(builtin_int(e, 8)) : std::nullopt;
    grp_changed(e, *p, sepia(*p, r, builtin_int(e, 6), builtin_int(e, 7), keep));
  }
  // The script gets 0 even when the page was missing.
  return return_int(e, 0);
}

// The blocks' sample pixels come from the generator behind the script's random numbers, so a
// seeded game pixelates the same way every time.
void make_mosaic(Engine& e, int32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dst,
                 int32_t dx, int32_t dy, int32_t block) {
  Page* s = grp_live_page(e, src, "make_mosaic : 転送元ページが存在しません");
  if (!s) return;
  Page* d = grp_live_page(e, dst, "make_mosaic : 転送先ページが存在しません");
  if (!d) return;
  // Either page being paletted stops the mosaic before anything is drawn.
  if (s->paletted || d->paletted) return grp_report(e, "make_mosaic : 8Bitには対応していません");
  // Each draw takes the next value of the script's random sequence and reduces it modulo the
  // helper's bound, so the mosaic also advances that sequence.
  const RandomBelow random_below = [&e](int32_t bound) { return random_next(e) % bound; };
  grp_changed(e, *d, mosaic(*s, {sx, sy, w, h}, *d, {dx, dy, 0, 0}, block, random_below));
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(grp_extboxfill), BUILTIN(grp_mulboxfill), BUILTIN(grp_reverse),
    BUILTIN(grp_sepia),      BUILTIN(make_mosaic),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> grp_effect_builtins() { return kRows; }

}  // namespace vostel
