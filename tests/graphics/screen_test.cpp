// The screen's own arithmetic: which tiles a change touches, when a frame may come, what the
// window shows with the screen shift, and the bytes of a capture.
#include "graphics/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace vostel {
namespace {

std::set<std::pair<int, int>> marked(const DirtyGrid& g) {
  std::set<std::pair<int, int>> out;
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.cols; ++c) {
      if (g.tiles[static_cast<size_t>(r * g.cols + c)]) out.insert({c, r});
    }
  }
  return out;
}

TEST(ScreenTest, GridsCoverThePageWithTilesCutAtItsEdges) {
  Pages pages;
  Screen screen;
  const Page& p = *page_find(pages, page_create_blank(pages, 641, 481, false, false));
  set_front_page(screen, pages, p.handle);
  DirtyGrid& g = *grid_find(screen, p.handle);
  EXPECT_EQ(g.cols, 9);
  EXPECT_EQ(g.rows, 9);
  // The last column and row of tiles are one pixel wide and high.
  grid_mark(g, 640, 480, 1, 1);
  screen.damage.clear();
  compose_frame(screen, pages);
  ASSERT_EQ(screen.damage.size(), 1u);
  EXPECT_EQ(screen.damage[0].x, 640);
  EXPECT_EQ(screen.damage[0].w, 1);
  EXPECT_EQ(screen.damage[0].h, 1);
}

TEST(ScreenTest, MarkingTouchesOnlyTheTilesOnTheGrid) {
  Pages pages;
  const Page& p = *page_find(pages, page_create_blank(pages, 640, 480, false, false));
  struct Case {
    int64_t x, y, w, h;
    std::set<std::pair<int, int>> tiles;
  };
  const Case cases[] = {
      {-50, -50, 60, 60, {{0, 0}}},
      {700, 0, 10, 10, {}},
      {79, 59, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      // The tile arithmetic truncates toward zero, so an empty rectangle at the origin, or one
      // ending less than a tile left of the page, still marks the first tile: a harmless redraw.
      {0, 0, 0, 0, {{0, 0}}},
      {-100, 0, 50, 10, {{0, 0}}},
      {-200, 0, 50, 10, {}},
      {0, 500, 10, 10, {}},
  };
  for (const Case& c : cases) {
    Screen screen;
    grid_acquire(screen, p, true);
    DirtyGrid& g = *grid_find(screen, p.handle);
    grid_mark(g, c.x, c.y, c.w, c.h);
    EXPECT_EQ(marked(g), c.tiles) << c.x << "," << c.y;
  }
  // Huge rectangles over the page mark every tile and nothing beyond.
  for (const int64_t start : {int64_t{-1}, int64_t{INT32_MIN}}) {
    Screen screen;
    grid_acquire(screen, p, true);
    DirtyGrid& g = *grid_find(screen, p.handle);
    grid_mark(g, start, start, INT64_C(1) << 33, INT64_C(1) << 33);
    EXPECT_EQ(marked(g).size(), 64u) << start;
  }
}

TEST(ScreenTest, LockedChangesAreNotRecorded) {
  Pages pages;
  Screen screen;
  const Page& p = *page_find(pages, page_create_blank(pages, 160, 120, false, false));
  set_front_page(screen, pages, p.handle);
  compose_frame(screen, pages);
  screen.repaint_all = false;
  screen.lock_count = 1;
  page_changed(screen, p.handle, {0, 0, 10, 10});
  EXPECT_FALSE(frame_due(screen, 100000, true, 60));
  screen.lock_count = 0;
  compose_frame(screen, pages);
  EXPECT_TRUE(screen.damage.empty());
  page_changed(screen, p.handle, {0, 0, 10, 10});
  compose_frame(screen, pages);
  EXPECT_EQ(screen.damage.size(), 1u);
}

TEST(ScreenTest, MaxFpsSpacesFramesAndIsClamped) {
  // (MAX_FPS, the least spacing of frames in ms)
  const std::pair<int32_t, uint32_t> cases[] = {{0, 1000}, {60, 16}, {1000, 1}, {5000, 1}};
  for (const auto& [fps, spacing] : cases) {
    Screen screen;
    const uint32_t t0 = 100000;
    EXPECT_TRUE(frame_due(screen, t0, false, fps)) << fps;
    if (spacing > 1) {
      EXPECT_FALSE(frame_due(screen, t0 + spacing - 1, false, fps)) << fps;
    }
    EXPECT_TRUE(frame_due(screen, t0 + spacing, false, fps)) << fps;
    // A forced frame comes at once.
    EXPECT_TRUE(frame_due(screen, t0 + spacing, true, fps)) << fps;
  }
}

TEST(ScreenTest, TheShiftLeavesBlackStripsWhereThePictureMovedAway) {
  Pages pages;
  Page& p = *page_find(pages, page_create_blank(pages, 20, 4, false, false));
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) p.row(y)[x * 3] = static_cast<uint8_t>(x + 1);
  }
  std::vector<uint8_t> out;
  int32_t stride = 0;
  auto blue = [&](int32_t x, int32_t y) { return out[static_cast<size_t>(y * stride + x * 3)]; };

  render_picture(p, -10, 0, 20, 4, out, stride);  // 10 pixels to the right
  EXPECT_EQ(stride, 60);
  EXPECT_EQ(blue(9, 0), 0);
  EXPECT_EQ(blue(10, 0), 1);
  EXPECT_EQ(blue(19, 3), 10);

  render_picture(p, 5, 1, 20, 4, out, stride);  // left 5, up 1
  EXPECT_EQ(blue(0, 0), 6);
  EXPECT_EQ(blue(14, 0), 20);
  EXPECT_EQ(blue(15, 0), 0);
  EXPECT_EQ(blue(0, 3), 0);

  render_picture(p, 20, 0, 20, 4, out, stride);  // a whole width: unmoved
  EXPECT_EQ(blue(0, 0), 1);
  EXPECT_EQ(blue(19, 0), 20);

  render_picture(p, 0, 0, 24, 5, out, stride);  // a window larger than the page
  EXPECT_EQ(blue(19, 0), 20);
  EXPECT_EQ(blue(20, 0), 0);
  EXPECT_EQ(blue(0, 4), 0);
}

TEST(ScreenTest, ACaptureIsABottomUpBmpOfThePage) {
  Pages pages;
  Page& p = *page_find(pages, page_create_blank(pages, 3, 2, false, false));
  p.row(0)[0] = 0x11;  // top left, blue
  p.row(1)[8] = 0x22;  // bottom right, red
  const std::vector<uint8_t> bmp = page_bmp_bytes(p);
  const std::vector<uint8_t> expected = {
      'B',  'M', 80, 0, 0, 0, 0, 0, 0,    0, 54, 0, 0, 0,  // file header: size 12 x 2 + 56
      40,   0,   0,  0, 3, 0, 0, 0, 2,    0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
      0,    0,   0,  0, 0, 0, 0, 0, 0,    0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  // bitmap header
      0,    0,   0,  0, 0, 0, 0, 0, 0x22, 0, 0,  0,                           // bottom row first
      0x11, 0,   0,  0, 0, 0, 0, 0, 0,    0, 0,  0,                           // then the top row
      0,    0};
  EXPECT_EQ(bmp, expected);
}

TEST(ScreenTest, AFrontPageOwnsTheLastGridAndTakesItAlongWhenReplaced) {
  Pages pages;
  Screen screen;
  const int32_t a = page_create_blank(pages, 80, 60, false, true);
  const int32_t b = page_create_blank(pages, 80, 60, false, false);
  set_front_page(screen, pages, a);
  set_front_page(screen, pages, b);
  EXPECT_EQ(screen.front, b);
  EXPECT_EQ(screen.grids.back().page, b);
  EXPECT_TRUE(screen.repaint_all);
  // The old front page's grid has no user left and goes with the next frame pass.
  compose_frame(screen, pages);
  EXPECT_EQ(grid_find(screen, a), nullptr);
  EXPECT_NE(grid_find(screen, b), nullptr);
}

}  // namespace
}  // namespace vostel
