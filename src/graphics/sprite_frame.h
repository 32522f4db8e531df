// Where sprites meet the pages and the screen: a change of a sprite's page reaches the tiles of
// its destination, the frame pass brings every sprite up to the frame's time and draws the
// visible ones into the changed tiles, bottom first, and the sprites' lives (creation, release,
// the reset of each pass) keep the grids' user counts and the sprites' own pages in order.
//
// A destination page is never cleared before drawing: the sprite at the bottom of the order
// (normally a background covering the screen) repaints each changed tile whole.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/graphics.h"
#include "graphics/sprite_anim.h"

namespace vostel {

// Records a change of the page: in its own grid, and through every sprite that shows the page
// (or its alpha page) in the grid of that sprite's destination. A transformed sprite whose page
// changed renders its turned picture again.
void page_changed(Graphics& g, int32_t page, const PageRect& r);
// The change sink the sprite logic reports through.
ChangeSink change_sink(Graphics& g);

// The sprite drawing rule: through the source's alpha page at the level when it has one, else at
// the level when it is not 0, else a plain copy. The rectangles are clipped already.
bool sprite_draw(Pages& pages, const Page& src, const PageRect& s, Page& dst, const PageRect& d,
                 int32_t level);

// A new sprite of the rectangle of `page` on `dest` (on top, off the page), whose destination
// gets a grid; nullptr when every handle was given.
Sprite* sprite_create(Graphics& g, int32_t page, const PageRect& r, int32_t dest, bool transformed,
                      uint32_t now);
// Frees the sprite unless it is permanent: one user less of its destination's grid, its turned
// picture freed.
void sprite_free(Graphics& g, int32_t handle);
// `sprite_release`: a sprite made from a file takes its page (and that page's alpha page) along;
// its area is redrawn.
void sprite_release(Graphics& g, int32_t handle);
// True when a live sprite shows the page.
bool page_shown_by_sprite(const Graphics& g, int32_t page);

// The frame's step for one sprite: movement, cells, transparency, and for a transformed sprite
// turning, scaling and the rendering of its turned picture when that is stale.
void sprite_frame_update(Graphics& g, Sprite& s, uint32_t now);
// The frame pass: every sprite brought up to `now`, every changed tile redrawn from the visible
// sprites (those of the front page's grid become the picture's damage), unused grids freed.
void compose_frame(Graphics& g, uint32_t now);

// `sprite_paste`: the sprite drawn into the page now, at its own place (its movement brought up
// to `now` first) or at `at`. The changed rectangle, or nullopt when nothing was drawn.
std::optional<PageRect> sprite_paste(Graphics& g, Sprite& s, Page& page,
                                     std::optional<std::pair<int32_t, int32_t>> at, uint32_t now);

// `sprite_hide_all` and `sprite_show_all`.
void sprites_hide_all(Graphics& g);
void sprites_show_all(Graphics& g);

// What each pass starts from: animations stopped, every sprite off the page and all but the
// permanent ones freed, unused grids freed, the front page with its grid, the transient pages
// freed, frames unlocked.
void graphics_reset(Graphics& g);
// At the end of the start module's initialiser: what exists now stays for the run.
void graphics_mark_permanent(Graphics& g);

}  // namespace vostel
