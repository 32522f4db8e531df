// The screen: which parts of which pages changed, when a frame may be composed, and the picture
// that the window shows. Every change of a page is recorded as a set of 80 x 60 tiles of that
// page's grid; once per frame the changed tiles are redrawn and handed to the window as its
// damaged rectangles, so an unchanged screen costs nothing and a changed corner costs a corner.
//
// The picture is the front page at its natural size, displaced by the screen shift (the strips
// the moved picture leaves are black).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "graphics/page.h"

namespace vostel {

inline constexpr int32_t kTileWidth = 80;
inline constexpr int32_t kTileHeight = 60;

// The changed tiles of one page.
struct DirtyGrid {
  int32_t page = 0;
  int32_t refs = 0;  // sprites drawing onto the page, plus one while it is the front page
  bool dirty = false;
  int32_t cols = 0;
  int32_t rows = 0;
  std::vector<uint8_t> tiles;  // row-major, 1 = changed
  bool permanent = false;
};

struct Screen {
  // First to last: grids of sprite destinations are put first, the front page's last.
  std::list<DirtyGrid> grids;
  int32_t lock_count = 0;
  int32_t max_fps = 0;  // 0 until read from the environment, then 1 .. 1000
  uint32_t last_frame = 0;
  // The page the window shows (0: none), and the one made at start-up.
  int32_t front = 0;
  int32_t startup_front = 0;
  // The client size (CLIENT_WIDTH x CLIENT_HEIGHT): turned sprite pictures end at its edges.
  int32_t client_width = 0;
  int32_t client_height = 0;
  // The screen shift.
  int32_t shift_x = 0;
  int32_t shift_y = 0;
  bool displaced = false;
  // The whole picture is to be shown again (a new front page, a shift, a redraw).
  bool repaint_all = true;
  // Rectangles of the front page that changed since the picture was last shown.
  std::vector<PageRect> damage;
};

DirtyGrid* grid_find(Screen& screen, int32_t page);
// The page gets a grid, or its grid one more user. `last` puts a new grid at the end of the list
// (the front page's place); others go first.
void grid_acquire(Screen& screen, const Page& page, bool last);
// One user less (a permanent grid keeps its count); a grid without users goes at the end of the
// next frame pass.
void grid_release(Screen& screen, int32_t page);
// Marks (x, y, w, h) in the grid: every tile the rectangle touches, clipped to the grid.
void grid_mark(DirtyGrid& grid, int64_t x, int64_t y, int64_t w, int64_t h);
// Frees every grid without users that is not permanent.
void grids_free_unused(Screen& screen);
void grids_mark_permanent(Screen& screen);

// Records a change of the page (nothing while frames are locked).
void page_changed(Screen& screen, int32_t page, const PageRect& r);

// A frame may be composed now: never while locked; unless forced, at most one frame each
// 1000 / MAX_FPS ms of frame time. `max_fps_setting` is read on the first call.
bool frame_due(Screen& screen, uint32_t now, bool force, int32_t max_fps_setting);

// Draws what belongs into one changed tile of a grid's page.
using TileDraw = std::function<void(const PageRect& tile)>;
// The frame pass over the grids: every changed tile is cleared and drawn again by `draw` (when
// given); those of the front page's grid become damage of the picture. Grids without users go.
void compose_frame(Screen& screen, const Pages& pages, const TileDraw& draw = {});

// Makes the page the one the window shows: the old front page's grid loses its user, the new one
// gets a grid (at the end of the list) and is shown whole.
void set_front_page(Screen& screen, const Pages& pages, int32_t page);

// Sets the screen shift; the whole picture is shown again.
void screen_shift(Screen& screen, int32_t x, int32_t y);

// The picture of a window of `width` x `height` showing the front page, full colour, rows padded
// to 4 bytes (`stride` is set): the page at its natural size moved to (-ox, -oy), where ox and oy
// are the shift's remainders by the page's size (they take the shift's sign); what the page does
// not cover is black. A paletted page is shown through its palette.
void render_picture(const Page& front, int32_t shift_x, int32_t shift_y, int32_t width,
                    int32_t height, std::vector<uint8_t>& out, int32_t& stride);

// A full-colour page as a BMP file: the 14-byte file header, the 40-byte bitmap header, the rows
// from the bottom up and two zero bytes; the size stride x height + 56.
std::vector<uint8_t> page_bmp_bytes(const Page& page);

}  // namespace vostel
