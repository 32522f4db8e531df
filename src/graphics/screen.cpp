/*
 * Keeps a tile grid for each page acquired, with a count of users, and marks the tiles a page
 * change touches. When a frame is due, compose_frame redraws the marked tiles and records each one
 * as damage of the front page. Grids left without users are dropped at the end of that pass,
 * unless they were marked permanent. The window's picture is built from the front page under the
 * screen shift, and a full-colour page can be written out as a BMP file.
 */
#include "graphics/screen.h"

#include <algorithm>
#include <cstring>

namespace vostel {

DirtyGrid* grid_find(Screen& screen, int32_t page) {
  for (DirtyGrid& g : screen.grids) {
    if (g.page == page) return &g;
  }
  return nullptr;
}

void grid_acquire(Screen& screen, const Page& page, bool last) {
  // An existing grid only gains a user, so grid_acquire does not add a second grid for the same
  // page.
  if (DirtyGrid* g = grid_find(screen, page.handle)) {
    ++g->refs;
    return;
  }
  DirtyGrid g;
  g.page = page.handle;
  g.refs = 1;
  // Columns and rows round up, so a 640 x 480 page gets 8 x 8 tiles and a 641-wide page gets 9
  // columns. The 64-bit sum keeps large widths from overflowing.
  g.cols = static_cast<int32_t>((int64_t{page.width} + kTileWidth - 1) / kTileWidth);
  g.rows = static_cast<int32_t>((int64_t{page.height} + kTileHeight - 1) / kTileHeight);
  g.tiles.assign(static_cast<size_t>(g.cols) * static_cast<size_t>(g.rows), 0);
  if (last) {
    screen.grids.push_back(std::move(g));
  } else {
    screen.grids.push_front(std::move(g));
  }
}

void grid_release(Screen& screen, int32_t page) {
  DirtyGrid* g = grid_find(screen, page);
  // An unknown page is ignored. A grid whose count falls to zero stays in the list until
  // grids_free_unused removes it.
  if (g && !g->permanent) --g->refs;
}

void grid_mark(DirtyGrid& grid, int64_t x, int64_t y, int64_t w, int64_t h) {
  grid.dirty = true;
  // Division truncates toward zero, as the tile arithmetic always has (a rectangle ending less
  // than a tile before the page still marks its first tile); 64 bits keep any rectangle from
  // overflowing, and the ends are clipped to the grid.
  const int64_t c0 = std::max<int64_t>(x / kTileWidth, 0);
  const int64_t r0 = std::max<int64_t>(y / kTileHeight, 0);
  // A rectangle wholly right of or below the grid gives c0 > c1 or r0 > r1, so no tile is marked,
  // though dirty is still set.
  const int64_t c1 = std::min<int64_t>((x + w - 1) / kTileWidth, grid.cols - 1);
  const int64_t r1 = std::min<int64_t>((y + h - 1) / kTileHeight, grid.rows - 1);
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      grid.tiles[static_cast<size_t>(r * grid.cols + c)] = 1;
    }
  }
}

void grids_free_unused(Screen& screen) {
  screen.grids.remove_if([](const DirtyGrid& g) { return g.refs <= 0 && !g.permanent; });
}

void grids_mark_permanent(Screen& screen) {
  // After this, releases leave these grids' counts alone and grids_free_unused skips them, so
  // every grid present now is kept.
  for (DirtyGrid& g : screen.grids) g.permanent = true;
}

void page_changed(Screen& screen, int32_t page, const PageRect& r) {
  // Page 0 is never recorded. While locked, changes are dropped, not queued.
  if (screen.lock_count != 0 || page == 0) return;
  if (DirtyGrid* g = grid_find(screen, page)) grid_mark(*g, r.x, r.y, r.w, r.h);
}

bool frame_due(Screen& screen, uint32_t now, bool force, int32_t max_fps_setting) {
  if (screen.lock_count != 0) return false;
  // The setting is read only while max_fps is still 0, so later changes to it are ignored. The
  // clamp keeps the divisor below at least 1.
  if (screen.max_fps == 0) screen.max_fps = std::clamp(max_fps_setting, 1, 1000);
  if (!force) {
    // The difference is taken in 32 bits and compared by its magnitude, so a wrapped counter or a
    // clock that steps back still counts as time passed. With max_fps 60 the gap is 1000 / 60 = 16
    // ms.
    const int64_t since = static_cast<int32_t>(now - screen.last_frame);
    if ((since < 0 ? -since : since) < 1000 / screen.max_fps) return false;
  }
  screen.last_frame = now;
  return true;
}

void compose_frame(Screen& screen, const Pages& pages, const TileDraw& draw) {
  const Page* front = page_find(pages, screen.front);
  for (DirtyGrid& g : screen.grids) {
    if (!g.dirty) continue;
    g.dirty = false;
    const Page* page = page_find(pages, g.page);
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.cols; ++c) {
        uint8_t& tile =
            g.tiles[static_cast<size_t>(r) * static_cast<size_t>(g.cols) + static_cast<size_t>(c)];
        if (!tile) continue;
        tile = 0;
        // Tiles are cleared even when their page no longer exists, so a vanished page's marks do
        // not linger.
        if (!page) continue;
        const int32_t x = c * kTileWidth;
        const int32_t y = r * kTileHeight;
        // Edge tiles are cut to the page: on a 650-wide page, column 8 starts at 640 and is 10
        // wide.
        const PageRect t{x, y, std::min(kTileWidth, page->width - x),
                         std::min(kTileHeight, page->height - y)};
        if (draw) draw(t);
        // Sprites drawn into the tile may be on the front page whatever grid it came from, so
        // the same place of the picture is shown again (cut to the picture).
        if (front) {
          PageRect shown = t;
          if (!clip_rect(*front, shown)) screen.damage.push_back(shown);
        }
      }
    }
  }
  // Grids released during this frame go only here, after their last marked tiles were drawn.
  grids_free_unused(screen);
}

void set_front_page(Screen& screen, const Pages& pages, int32_t page) {
  // Release comes before acquire, so setting the current front page again leaves its count
  // unchanged.
  if (screen.front != 0) grid_release(screen, screen.front);
  screen.front = page;
  screen.repaint_all = true;
  screen.damage.clear();
  if (const Page* p = page_find(pages, page)) grid_acquire(screen, *p, true);
}

void screen_shift(Screen& screen, int32_t x, int32_t y) {
  screen.shift_x = x;
  screen.shift_y = y;
  screen.displaced = x != 0 || y != 0;
  screen.repaint_all = true;
}

void render_picture(const Page& front, int32_t shift_x, int32_t shift_y, int32_t width,
                    int32_t height, std::vector<uint8_t>& out, int32_t& stride) {
  stride = static_cast<int32_t>(page_stride(width, false));
  out.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  // % keeps the sign of the shift. A shift of 900 on an 800-wide page gives ox 100, moving the
  // picture left by 100; a shift of -900 gives -100, moving it right.
  const int32_t ox = shift_x % front.width;
  const int32_t oy = shift_y % front.height;
  // Window columns x0 .. x1 show page columns x0 + ox .. x1 + ox; the rest stays black.
  const int32_t covered_w = std::min(width, front.width);
  const int32_t x0 = std::max(0, -ox);
  const int32_t x1 = std::min(covered_w, front.width - ox);
  if (x0 >= x1) return;
  for (int32_t y = 0; y < std::min(height, front.height); ++y) {
    const int32_t src_y = y + oy;
    if (src_y < 0 || src_y >= front.height) continue;
    uint8_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(stride) +
                   static_cast<size_t>(x0) * 3;
    const uint8_t* src = front.row(src_y);
    if (!front.paletted) {
      std::memcpy(dst, src + static_cast<size_t>(x0 + ox) * 3, static_cast<size_t>(x1 - x0) * 3);
      continue;
    }
    for (int32_t x = x0; x < x1; ++x, dst += 3) {
      const uint8_t* entry = &front.palette[static_cast<size_t>(src[x + ox]) * 4];
      dst[0] = entry[0];
      dst[1] = entry[1];
      dst[2] = entry[2];
    }
  }
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> page_bmp_bytes(const Page& page) {
  const uint32_t pixels = static_cast<uint32_t>(page.byte_size());
  std::vector<uint8_t> out;
  out.reserve(pixels + 56);
  out.push_back('B');
  out.push_back('M');
  put32(out, pixels + 56);
  put32(out, 0);
  put32(out, 54);
  // The page's own bitmap header, with the height made positive: the rows follow bottom up.
  put32(out, 40);
  put32(out, static_cast<uint32_t>(page.width));
  put32(out, static_cast<uint32_t>(page.height));
  put16(out, 1);
  put16(out, 24);
  // These are the header's compression, image size, two resolutions and two colour counts, all
  // zero.
  for (int i = 0; i < 6; ++i) put32(out, 0);
  for (int32_t y = page.height; y-- > 0;) {
    out.insert(out.end(), page.row(y), page.row(y) + page.stride);
  }
  put16(out, 0);
  return out;
}

}  // namespace vostel
