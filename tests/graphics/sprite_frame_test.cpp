// Sprites on the screen: changes of their pages reaching the tiles of their destinations, the
// frame pass drawing them tile by tile, turned pictures, pasting, release and the reset of each
// pass.
#include "graphics/sprite_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/copy_ops.h"
#include "graphics_fixture.h"

namespace vostel {
namespace {

using test::fill_random;
using test::new_page;
using test::same_pixels;

// A screen of the given size whose front page is shown, as the engine sets it up.
struct Scene {
  Graphics g;
  int32_t front = 0;

  Scene(int32_t w, int32_t h) {
    front = page_create_blank(g.pages, w, h, false, true);
    g.screen.client_width = w;
    g.screen.client_height = h;
    set_front_page(g.screen, g.pages, front);
  }
  Page& page(int32_t handle) { return *page_find(g.pages, handle); }
  Page& random_page(int32_t w, int32_t h, uint32_t seed, bool paletted = false) {
    Page& p = new_page(g.pages, w, h, paletted);
    fill_random(p, seed);
    return p;
  }
  Sprite& sprite(const Page& p, PageRect r, bool transformed = false) {
    Sprite* s = sprite_create(g, p.handle, r, front, transformed, 0);
    EXPECT_NE(s, nullptr);
    return *s;
  }
  DirtyGrid& front_grid() { return *grid_find(g.screen, front); }
  int marked_tiles() {
    int n = 0;
    for (const uint8_t t : front_grid().tiles) n += t;
    return n;
  }
};

// The screen drawn from nothing: every visible sprite pasted whole, bottom first.
std::vector<uint8_t> naive_picture(Scene& scene, uint32_t now) {
  Graphics& g = scene.g;
  const Page& front = scene.page(scene.front);
  Page& out = new_page(g.pages, front.width, front.height);
  for (auto it = g.sprites.order.rbegin(); it != g.sprites.order.rend(); ++it) {
    sprite_paste(g, *sprite_find(g.sprites, *it), out, std::nullopt, now);
  }
  std::vector<uint8_t> bytes(out.bits.get(), out.bits.get() + out.byte_size());
  page_free(g.pages, out.handle, true);
  return bytes;
}

// Where the page differs from the picture: the box around the differing pixels, or "".
std::string differences(const Page& page, const std::vector<uint8_t>& picture) {
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < page.height; ++y) {
    for (int32_t x = 0; x < page.width * 3; ++x) {
      if (page.row(y)[x] == picture[static_cast<size_t>(y) * page.stride + x]) continue;
      x0 = std::min(x0, x / 3);
      x1 = std::max(x1, x / 3);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return "";
  return "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," +
         std::to_string(y1) + ")";
}

// Random changes of every kind to sprites of every kind, each followed by a frame pass: the
// screen must always be what drawing every sprite whole would give.
void random_changes_keep_the_picture(uint32_t seed) {
  Scene scene(250, 190);  // tiles cut at the right and bottom edges
  Graphics& g = scene.g;
  Sprite& background = scene.sprite(scene.random_page(250, 190, 1), {0, 0, 250, 190});
  sprite_move(background, 0, 0, 0, 0, change_sink(g));
  // Every kind of source: full colour, paletted, with an alpha page, turned.
  Page& plain = scene.random_page(64, 48, 2);
  Page& indexed = scene.random_page(40, 40, 3, true);
  Page& with_alpha = scene.random_page(50, 30, 4);
  with_alpha.alpha = scene.random_page(50, 30, 5, true).handle;
  Page& sheet = scene.random_page(128, 64, 6);
  std::vector<int32_t> handles;
  handles.push_back(scene.sprite(plain, {0, 0, 64, 48}).handle);
  handles.push_back(scene.sprite(indexed, {0, 0, 40, 40}).handle);
  handles.push_back(scene.sprite(with_alpha, {0, 0, 50, 30}).handle);
  handles.push_back(scene.sprite(sheet, {0, 0, 32, 32}).handle);
  handles.push_back(scene.sprite(with_alpha, {0, 0, 50, 30}, true).handle);
  handles.push_back(scene.sprite(plain, {8, 8, 40, 30}, true).handle);

  std::mt19937 random(seed);
  auto any = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(random);
  };
  uint32_t now = 1000;
  compose_frame(g, now);
  for (int step = 0; step < 300; ++step) {
    Sprite& s = *sprite_find(g.sprites, handles[static_cast<size_t>(any(0, 5))]);
    const ChangeSink sink = change_sink(g);
    const int32_t op = any(0, 9);
    switch (op) {
      case 0:
      case 1:
        sprite_move(s, any(-60, 260), any(-60, 200), any(0, 1) * any(0, 300), now, sink);
        break;
      case 2:
        sprite_alfa_set(s, any(0, 3) == 0 ? 255 : any(0, 200), any(0, 1) * 200, now, sink);
        break;
      case 3: {
        const std::vector<int32_t> cells{any(0, 7), any(0, 7), -2};
        const std::vector<int32_t> times{any(1, 100), any(1, 100)};
        key_define<int32_t>(s.cells, cells, times, true, KeyDefine::kCells, kMaxCellKeys, 0, now,
                            false);
        break;
      }
      case 4:
        sprite_priority(g.sprites, s.handle, any(0, 1) ? handles[0] : 0, any(0, 1), any(0, 1));
        sprite_area_changed(s, sink);
        break;
      case 5:
        // Hiding reports nothing (the screen keeps its picture); showing redraws every sprite.
        sprites_hide_all(g);
        compose_frame(g, now);
        sprites_show_all(g);
        break;
      case 6:
        sprite_become_transformed(s, sink);
        sprite_rotate(s, static_cast<float>(any(-360, 360)), any(0, 1) * 150, false, now);
        break;
      case 7:
        sprite_become_transformed(s, sink);
        sprite_scale_set(s, any(0, 1), static_cast<float>(any(5, 20)) / 10.0f, any(0, 100), now);
        break;
      case 8: {  // the page under a sprite is drawn on
        Page& p = scene.page(s.page);
        fill_random(p, static_cast<uint32_t>(step));
        page_changed(g, p.handle, {0, 0, p.width, p.height});
        break;
      }
      default:
        break;
    }
    now += static_cast<uint32_t>(any(0, 40));
    compose_frame(g, now);
    ASSERT_EQ(differences(scene.page(scene.front), naive_picture(scene, now)), "")
        << "seed " << seed << ", after step " << step << " (change " << op << " of sprite "
        << s.handle << " at " << s.x << "," << s.y << (s.transformed ? " turned" : "") << ")";
  }
}

TEST(SpriteFrameTest, TilesRedrawnOneByOneGiveTheWholePictureAfterAnyChanges) {
  // The second seed once caught a turned sprite moving and fading out in the same frame.
  for (const uint32_t seed : {7u, 12u}) random_changes_keep_the_picture(seed);
}

TEST(SpriteFrameTest, AChangeReachesTheTilesWhereTheSpriteShowsIt) {
  Scene scene(320, 240);
  Graphics& g = scene.g;
  Page& p = scene.random_page(100, 100, 1);
  p.alpha = scene.random_page(100, 100, 2, true).handle;
  Sprite& s = scene.sprite(p, {50, 50, 50, 50});
  sprite_move(s, 160, 120, 0, 0, change_sink(g));
  compose_frame(g, 1);
  ASSERT_EQ(scene.marked_tiles(), 0);
  // (50, 50) of the page is (160, 120) on the screen: tile (2, 2) only.
  page_changed(g, p.handle, {50, 50, 10, 10});
  EXPECT_EQ(scene.front_grid().tiles[2 * 4 + 2], 1);
  EXPECT_EQ(scene.marked_tiles(), 1);
  compose_frame(g, 2);
  // The alpha page counts as the picture; a part the sprite does not show reaches no tile.
  page_changed(g, p.alpha, {50, 50, 10, 10});
  EXPECT_EQ(scene.marked_tiles(), 1);
  compose_frame(g, 3);
  page_changed(g, p.handle, {-200, 0, 10, 10});
  EXPECT_EQ(scene.marked_tiles(), 0);
  // While frames are locked nothing is recorded.
  g.screen.lock_count = 1;
  page_changed(g, p.handle, {50, 50, 10, 10});
  EXPECT_EQ(scene.marked_tiles(), 0);
}

TEST(SpriteFrameTest, ATurnedPictureIsCutAtTheScreenAndRenderedAgainWhenItsPageChanges) {
  Scene scene(160, 120);
  Graphics& g = scene.g;
  Page& p = scene.random_page(100, 60, 1);
  p.alpha = scene.random_page(100, 60, 2, true).handle;
  Sprite& s = scene.sprite(p, {0, 0, 100, 60}, true);
  sprite_move(s, 10, 100, 0, 0, change_sink(g));
  compose_frame(g, 5);
  // Half-diagonal of 50 x 30 is 58.3: radius 59, centred at (10, 100); the left and top parts off
  // the screen are cut, the bottom at the client height.
  EXPECT_EQ(s.xx, 0);
  EXPECT_EQ(s.xy, 41);
  EXPECT_EQ(s.xw, 118);
  EXPECT_EQ(s.xh, 120 - 41);
  const Page* xp = page_find(g.pages, s.xpage);
  ASSERT_NE(xp, nullptr);
  EXPECT_NE(xp->alpha, 0);  // the source's transparency goes along
  EXPECT_EQ(s.xvalid, 5u);
  const int32_t first = s.xpage;
  compose_frame(g, 6);
  EXPECT_EQ(s.xpage, first);  // nothing changed: not rendered again
  page_changed(g, p.handle, {0, 0, 1, 1});
  compose_frame(g, 7);
  EXPECT_NE(s.xpage, first);
  EXPECT_FALSE(page_is_live(g.pages, first));  // the old one is freed with its alpha page
  // A hidden or invisible turned sprite is not rendered.
  sprite_alfa_set(s, 255, 0, 8, change_sink(g));
  sprite_rotate(s, 45.0f, 0, false, 8);
  const size_t pages_before = g.pages.live.size();
  compose_frame(g, 9);
  EXPECT_EQ(s.xvalid, 0u);
  EXPECT_EQ(g.pages.live.size(), pages_before);
}

TEST(SpriteFrameTest, PastingCutsTheSpriteAtThePageEdges) {
  Scene scene(80, 60);
  Graphics& g = scene.g;
  Page& p = new_page(g.pages, 4, 3);
  test::paint(p, {"abcd", "efgh", "ijkl"});
  Sprite& s = scene.sprite(p, {0, 0, 4, 3});
  Page& out = new_page(g.pages, 5, 4);
  struct Case {
    int32_t x, y;
    std::optional<PageRect> drawn;
    std::string picture;
  };
  const Case cases[] = {
      {-2, -1, PageRect{0, 0, 2, 2}, "gh...\nkl...\n.....\n.....\n"},
      {3, 2, PageRect{3, 2, 2, 2}, ".....\n.....\n...ab\n...ef\n"},
      {5, 0, std::nullopt, ".....\n.....\n.....\n.....\n"},
  };
  for (const Case& c : cases) {
    std::memset(out.bits.get(), 0, out.byte_size());
    const auto drawn = sprite_paste(g, s, out, std::make_pair(c.x, c.y), 0);
    ASSERT_EQ(drawn.has_value(), c.drawn.has_value()) << c.x;
    if (drawn) {
      EXPECT_EQ(drawn->x, c.drawn->x);
      EXPECT_EQ(drawn->w, c.drawn->w);
      EXPECT_EQ(drawn->h, c.drawn->h);
    }
    EXPECT_EQ(test::picture(out), c.picture) << c.x;
  }
  // Invisible sprites paste nothing.
  sprite_alfa_set(s, 255, 0, 0, change_sink(g));
  EXPECT_FALSE(sprite_paste(g, s, out, std::make_pair(0, 0), 0));
}

TEST(SpriteFrameTest, EachPassKeepsOnlyThePermanentSpritesOffThePageAndStill) {
  Scene scene(160, 120);
  Graphics& g = scene.g;
  Page& kept_page = scene.random_page(20, 20, 1);
  Page& other_dest = new_page(g.pages, 100, 100);
  Sprite* kept = sprite_create(g, kept_page.handle, {0, 0, 20, 20}, other_dest.handle, true, 0);
  ASSERT_NE(kept, nullptr);
  sprite_move(*kept, 50, 50, 0, 0, change_sink(g));
  compose_frame(g, 1);
  graphics_mark_permanent(g);
  const int32_t kept_handle = kept->handle;

  const int32_t passing_page = scene.random_page(20, 20, 2).handle;
  Sprite& passing = scene.sprite(scene.page(passing_page), {0, 0, 20, 20});
  const int32_t passing_handle = passing.handle;
  sprite_move(*kept, 0, 0, 1000, 2, change_sink(g));
  sprite_rotate(*kept, 90.0f, 1000, true, 2);
  compose_frame(g, 3);

  graphics_reset(g);
  EXPECT_FALSE(sprite_is_live(g.sprites, passing_handle));
  EXPECT_FALSE(page_is_live(g.pages, passing_page));  // transient pages go too
  ASSERT_TRUE(sprite_is_live(g.sprites, kept_handle));
  EXPECT_EQ(kept->x, kOffPage);
  EXPECT_EQ(kept->move_state, 0);
  EXPECT_EQ(kept->rot_state, 0);
  EXPECT_EQ(kept->xpage, 0);
  // The permanent sprite's destination keeps its grid, the front page its own.
  EXPECT_NE(grid_find(g.screen, other_dest.handle), nullptr);
  EXPECT_NE(grid_find(g.screen, scene.front), nullptr);
  // Releasing a permanent sprite leaves it.
  sprite_release(g, kept_handle);
  EXPECT_TRUE(sprite_is_live(g.sprites, kept_handle));
}

TEST(SpriteFrameTest, AReleasedSpriteTakesItsOwnPageAndItsGridUser) {
  Scene scene(160, 120);
  Graphics& g = scene.g;
  Page& dest = new_page(g.pages, 100, 100);
  Page& p = scene.random_page(20, 20, 1);
  Page& a = scene.random_page(20, 20, 2, true);
  p.alpha = a.handle;
  p.owns_alpha = true;
  const int32_t page = p.handle;
  const int32_t alpha = a.handle;
  Sprite* s = sprite_create(g, page, {0, 0, 20, 20}, dest.handle, false, 0);
  ASSERT_NE(s, nullptr);
  s->owns_page = true;
  EXPECT_TRUE(page_shown_by_sprite(g, page));
  sprite_release(g, s->handle);
  EXPECT_FALSE(page_is_live(g.pages, page));
  EXPECT_FALSE(page_is_live(g.pages, alpha));
  EXPECT_FALSE(page_shown_by_sprite(g, page));
  // The destination's grid had no other user: it goes with the next frame pass.
  compose_frame(g, 1);
  EXPECT_EQ(grid_find(g.screen, dest.handle), nullptr);
}

}  // namespace
}  // namespace vostel
