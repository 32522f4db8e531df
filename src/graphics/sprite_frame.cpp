#include "graphics/sprite_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/copy_ops.h"
#include "graphics/transform.h"

namespace vostel {
namespace {

// A turned picture is never larger than this about its centre; the screen cuts it far sooner.
constexpr int64_t kMaxTurnRadius = int64_t{1} << 24;

void mark_moved(Screen& screen, int32_t page, const PageRect& r, int64_t dx, int64_t dy) {
  if (DirtyGrid* grid = grid_find(screen, page)) grid_mark(*grid, r.x + dx, r.y + dy, r.w, r.h);
}

// The turned picture's frees go with the sprite whatever the pages' persistence says: it is the
// sprite's own, and one made while the initialiser ran must not outlive its rendering.
void free_turned_page(Graphics& g, Sprite& s) {
  if (s.xpage == 0) return;
  if (const Page* xp = page_find(g.pages, s.xpage); xp && xp->alpha != 0) {
    page_free(g.pages, xp->alpha, true);
  }
  page_free(g.pages, s.xpage, true);
  s.xpage = 0;
}

// The half-size of a turned picture: the source's half-diagonal times the scale, plus one.
int64_t turn_radius(double half_diagonal, float scale) {
  const double r = half_diagonal * static_cast<double>(scale);
  if (!std::isfinite(r)) return 1;
  return std::clamp<int64_t>(static_cast<int64_t>(r) + 1, -kMaxTurnRadius, kMaxTurnRadius);
}

// The turned picture rendered again: a page of the source's kind, cut at the client area's right
// and bottom edges and at the destination's left and top ones, with the source picture turned
// and scaled about its middle.
void render_turned(Graphics& g, Sprite& s, uint32_t now) {
  if (s.xpage != 0) {
    page_changed(g, s.xpage, {0, 0, s.xw, s.xh});
    free_turned_page(g, s);
  }
  // Frame time 0 would read as "stale" again.
  s.xvalid = now != 0 ? now : 1;
  const int64_t half_w = s.w / 2;
  const int64_t half_h = s.h / 2;
  const double half_diagonal = std::sqrt(static_cast<double>(half_w * half_w + half_h * half_h));
  const int64_t r =
      std::max(turn_radius(half_diagonal, s.yscale), turn_radius(half_diagonal, s.xscale));
  int64_t xx = int64_t{s.x} - r;
  int64_t xy = int64_t{s.y} - r;
  int64_t xw = 2 * r;
  int64_t xh = 2 * r;
  const PageRect render{static_cast<int32_t>(std::min<int64_t>(xx, 0)),
                        static_cast<int32_t>(std::min<int64_t>(xy, 0)), static_cast<int32_t>(2 * r),
                        static_cast<int32_t>(2 * r)};
  xx = std::max<int64_t>(xx, 0);
  xy = std::max<int64_t>(xy, 0);
  if (xw + xx >= g.screen.client_width) xw = g.screen.client_width - xx;
  if (xh + xy >= g.screen.client_height) xh = g.screen.client_height - xy;
  s.xx = static_cast<int32_t>(std::min<int64_t>(xx, INT32_MAX));
  s.xy = static_cast<int32_t>(std::min<int64_t>(xy, INT32_MAX));
  s.xw = static_cast<int32_t>(std::max<int64_t>(xw, INT32_MIN));
  s.xh = static_cast<int32_t>(std::max<int64_t>(xh, INT32_MIN));
  if (s.xw <= 0 || s.xh <= 0) return;
  const Page* src = page_find(g.pages, s.page);
  if (!src) return;
  const bool paletted = src->paletted;
  const int32_t xpage = page_create_blank(g.pages, s.xw, s.xh, paletted, false);
  if (!xpage) return;
  Page& out = *page_find(g.pages, xpage);
  // Pages live behind pointers of their own: making the alpha page below leaves `src` and `out`
  // where they are.
  if (paletted) out.palette = src->palette;
  s.xpage = xpage;
  const Page* src_alpha = page_alpha(g.pages, *src);
  Page* out_alpha = nullptr;
  if (src_alpha) {
    if (const int32_t a = page_create_blank(g.pages, s.xw, s.xh, true, false)) {
      out_alpha = page_find(g.pages, a);
      std::memset(out_alpha->bits.get(), 255, out_alpha->byte_size());
      out.alpha = a;
      out.owns_alpha = true;
    }
  }
  rotate_scale_copy(*src, src_alpha, {s.src_x, s.src_y, s.w, s.h}, out, out_alpha, render, s.angle,
                    s.xscale, s.yscale);
  // The whole page is drawn, also where a render rectangle moved up or left does not reach.
  page_changed(g, xpage, {0, 0, s.xw, s.xh});
}

// One visible sprite as the frame pass draws it.
struct DrawItem {
  const Page* src;
  PageRect s;
  Page* dest;
  int32_t x;
  int32_t y;
  int32_t level;
};

// Where a sprite's picture comes from and where it goes; false when it draws nothing.
bool draw_item_of(Graphics& g, const Sprite& s, DrawItem& item) {
  if (s.hide != 0 || s.level == 255) return false;
  item.level = s.level;
  if (s.transformed) {
    item.src = page_find(g.pages, s.xpage);
    if (!item.src) return false;
    item.s = {0, 0, item.src->width, item.src->height};
    item.x = s.xx;
    item.y = s.xy;
    return true;
  }
  item.src = page_find(g.pages, s.page);
  if (!item.src) return false;
  item.s = {s.src_x, s.src_y, s.w, s.h};
  item.x = s.x;
  item.y = s.y;
  return !clip_rect(*item.src, item.s);
}

// Draws the item where its destination meets `area` (on the destination page).
std::optional<PageRect> draw_cut(Pages& pages, const DrawItem& item, const PageRect& area) {
  PageRect t = area;
  if (clip_rect(*item.dest, t)) return std::nullopt;
  int64_t x = item.x;
  int64_t y = item.y;
  int64_t sx = item.s.x;
  int64_t sy = item.s.y;
  int64_t w = item.s.w;
  int64_t h = item.s.h;
  if (x < t.x) {
    sx += t.x - x;
    w -= t.x - x;
    x = t.x;
  }
  if (y < t.y) {
    sy += t.y - y;
    h -= t.y - y;
    y = t.y;
  }
  w = std::min<int64_t>(w, int64_t{t.x} + t.w - x);
  h = std::min<int64_t>(h, int64_t{t.y} + t.h - y);
  if (w < 1 || h < 1) return std::nullopt;
  const PageRect s{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(w),
                   static_cast<int32_t>(h)};
  const PageRect d{static_cast<int32_t>(x), static_cast<int32_t>(y), s.w, s.h};
  if (!sprite_draw(pages, *item.src, s, *item.dest, d, item.level)) return std::nullopt;
  return d;
}

}  // namespace

void page_changed(Graphics& g, int32_t page, const PageRect& r) {
  Screen& screen = g.screen;
  if (screen.lock_count != 0 || page == 0) return;
  page_changed(screen, page, r);
  // Marking is the same in any order, so the sprites are taken as they are stored.
  for (auto& [handle, sprite] : g.sprites.live) {
    Sprite& s = *sprite;
    if (s.transformed) {
      if (s.xpage != 0 && page == s.xpage) {
        mark_moved(screen, s.dest, r, s.xx, s.xy);
      } else if (page == s.page) {
        s.xvalid = 0;
      }
      continue;
    }
    bool shows = page == s.page;
    if (!shows) {
      const Page* p = page_find(g.pages, s.page);
      shows = p && p->alpha != 0 && p->alpha == page;
    }
    if (shows) mark_moved(screen, s.dest, r, int64_t{s.x} - s.src_x, int64_t{s.y} - s.src_y);
  }
}

ChangeSink change_sink(Graphics& g) {
  return [&g](int32_t page, const PageRect& r) { page_changed(g, page, r); };
}

bool sprite_draw(Pages& pages, const Page& src, const PageRect& s, Page& dst, const PageRect& d,
                 int32_t level) {
  if (const Page* alpha = page_alpha(pages, src)) {
    return copy_rect_alpha(src, *alpha, s, dst, page_alpha(pages, dst), d, level);
  }
  if (level != 0) return copy_rect_level(src, s, dst, d, level);
  return copy_rect(src, s, dst, d);
}

Sprite* sprite_create(Graphics& g, int32_t page, const PageRect& r, int32_t dest, bool transformed,
                      uint32_t now) {
  const Page* dest_page = page_find(g.pages, dest);
  if (!dest_page) return nullptr;
  Sprite* s = sprite_new(g.sprites, page, r.x, r.y, r.w, r.h, dest, now);
  if (!s) return nullptr;
  s->transformed = transformed;
  grid_acquire(g.screen, *dest_page, false);
  return s;
}

void sprite_free(Graphics& g, int32_t handle) {
  Sprite* s = sprite_find(g.sprites, handle);
  if (!s || s->permanent) return;
  grid_release(g.screen, s->dest);
  free_turned_page(g, *s);
  sprite_unlink(g.sprites, handle);
}

void sprite_release(Graphics& g, int32_t handle) {
  Sprite* s = sprite_find(g.sprites, handle);
  if (!s) return;
  if (s->owns_page) {
    if (const Page* p = page_find(g.pages, s->page); p && p->owns_alpha) {
      page_free(g.pages, p->alpha, false);
    }
    page_free(g.pages, s->page, false);
  }
  sprite_area_changed(*s, change_sink(g));
  sprite_free(g, handle);
}

bool page_shown_by_sprite(const Graphics& g, int32_t page) {
  return std::any_of(g.sprites.live.begin(), g.sprites.live.end(),
                     [page](const auto& entry) { return entry.second->page == page; });
}

void sprite_frame_update(Graphics& g, Sprite& s, uint32_t now) {
  s.marked = false;
  const ChangeSink sink = change_sink(g);
  sprite_advance_move(s, now, sink);
  const Page* page = page_find(g.pages, s.page);
  sprite_advance_cells(s, page ? page->width : 0, now, sink);
  sprite_advance_alfa(s, now, sink);
  if (!s.transformed) return;
  sprite_advance_transform(s, now);
  if (s.xvalid == 0 && s.level != 255 && s.hide == 0) render_turned(g, s, now);
}

void compose_frame(Graphics& g, uint32_t now) {
  for (const int32_t handle : g.sprites.order) {
    if (Sprite* s = sprite_find(g.sprites, handle)) sprite_frame_update(g, *s, now);
  }
  // Bottom first, so that each sprite lies over the ones below it.
  std::vector<DrawItem> items;
  items.reserve(g.sprites.order.size());
  for (auto it = g.sprites.order.rbegin(); it != g.sprites.order.rend(); ++it) {
    const Sprite* s = sprite_find(g.sprites, *it);
    DrawItem item{};
    if (!s || !draw_item_of(g, *s, item)) continue;
    item.dest = page_find(g.pages, s->dest);
    if (item.dest) items.push_back(item);
  }
  compose_frame(g.screen, g.pages, [&](const PageRect& tile) {
    for (const DrawItem& item : items) draw_cut(g.pages, item, tile);
  });
}

std::optional<PageRect> sprite_paste(Graphics& g, Sprite& s, Page& page,
                                     std::optional<std::pair<int32_t, int32_t>> at, uint32_t now) {
  if (!at) sprite_advance_move(s, now, change_sink(g));
  DrawItem item{};
  if (!draw_item_of(g, s, item)) return std::nullopt;
  item.dest = &page;
  if (at) {
    item.x = at->first;
    item.y = at->second;
  }
  return draw_cut(g.pages, item, {0, 0, page.width, page.height});
}

void sprites_hide_all(Graphics& g) {
  for (auto& [handle, s] : g.sprites.live) {
    if (s->hide > INT32_MIN) --s->hide;
  }
}

void sprites_show_all(Graphics& g) {
  const ChangeSink sink = change_sink(g);
  for (auto& [handle, s] : g.sprites.live) {
    s->hide = std::min(s->hide + 1, 0);
    if (s->hide == 0) sprite_area_changed(*s, sink);
  }
}

void graphics_reset(Graphics& g) {
  std::vector<int32_t> handles(g.sprites.order.begin(), g.sprites.order.end());
  for (const int32_t handle : handles) {
    Sprite& s = *sprite_find(g.sprites, handle);
    s.move_state = s.cells.state = s.alfa.state = s.rot_state = s.xs.state = s.ys.state = 0;
    s.hide = 0;
    free_turned_page(g, s);
    s.xvalid = 0;
    s.x = s.y = kOffPage;
    if (s.transformed) {
      s.xx = kOffPage - s.xw / 2;
      s.xy = kOffPage - s.xh / 2;
    }
    sprite_free(g, handle);
  }
  Screen& screen = g.screen;
  grids_free_unused(screen);
  if (!grid_find(screen, screen.front)) {
    if (const Page* front = page_find(g.pages, screen.front)) grid_acquire(screen, *front, true);
  }
  page_free_transient(g.pages);
  screen.lock_count = 0;
}

void graphics_mark_permanent(Graphics& g) {
  page_mark_all_persistent(g.pages);
  grids_mark_permanent(g.screen);
  sprites_mark_permanent(g.sprites);
}

}  // namespace vostel
