// Sprite records, their draw order and what time does to them, on a clock the tests set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/sprite.h"
#include "graphics/sprite_anim.h"

namespace vostel {
namespace {

using ::testing::ElementsAre;

struct Change {
  int32_t page;
  PageRect r;
};

struct Recorder {
  std::vector<Change> seen;
  ChangeSink sink() {
    return [this](int32_t page, const PageRect& r) { seen.push_back({page, r}); };
  }
};

std::vector<int32_t> order_of(const Sprites& sprites) {
  return {sprites.order.begin(), sprites.order.end()};
}

TEST(SpriteTest, ANewSpriteSitsOffThePageOnTopUntilMoved) {
  Sprites sprites;
  Sprite* a = sprite_new(sprites, 1, 0, 0, 10, 10, 2, 0);
  Sprite* b = sprite_new(sprites, 1, 0, 0, 10, 10, 2, 0);
  ASSERT_TRUE(a && b);
  EXPECT_GE(a->handle, kFirstSpriteHandle);
  EXPECT_EQ(a->x, kOffPage);
  EXPECT_EQ(sprite_pos_x(*a), 0);  // never moved
  EXPECT_THAT(order_of(sprites), ElementsAre(b->handle, a->handle));
  // Handles are not given twice, even after a release.
  const int32_t old = b->handle;
  EXPECT_TRUE(sprite_unlink(sprites, old));
  EXPECT_FALSE(sprite_is_live(sprites, old));
  EXPECT_GT(sprite_new(sprites, 1, 0, 0, 1, 1, 2, 0)->handle, old);
  // Permanent sprites stay.
  sprites_mark_permanent(sprites);
  EXPECT_FALSE(sprite_unlink(sprites, a->handle));
}

TEST(SpriteTest, MovementsStepWithTheClockAndTimeZeroMovesChain) {
  Sprites sprites;
  Recorder r;
  Sprite& s = *sprite_new(sprites, 1, 0, 0, 10, 10, 2, 0);
  sprite_move(s, 0, 0, 0, 0, r.sink());
  sprite_advance_move(s, 0, r.sink());
  EXPECT_EQ(s.x, 0);
  sprite_move(s, 100, 0, 1000, 0, r.sink());
  sprite_advance_move(s, 333, r.sink());
  EXPECT_EQ(s.x, 33);
  EXPECT_EQ(s.move_state, 1);
  sprite_advance_move(s, 1000, r.sink());
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.move_state, 2);
  // A plain sprite reports where it was and where it is on its destination.
  ASSERT_GE(r.seen.size(), 2u);
  EXPECT_EQ(r.seen.back().page, 2);
  EXPECT_EQ(r.seen.back().r.x, 100);
  // Two untimed moves in one cycle: the second starts from the first's target.
  sprite_move(s, 150, 0, 0, 1000, r.sink());
  sprite_move(s, 170, 5, 0, 1000, r.sink());
  EXPECT_EQ(s.move_from_x, 150);
  EXPECT_EQ(sprite_pos_x(s), 170);
  EXPECT_EQ(sprite_pos_y(s), 5);
  // Far moves do not overflow.
  sprite_move(s, -2000000000, 0, 1000, 1000, r.sink());
  sprite_advance_move(s, 1999, r.sink());
  EXPECT_LT(s.x, 0);
}

TEST(SpriteTest, CellsSelectTheirRectangleAndLoopOrStop) {
  Sprites sprites;
  Recorder r;
  Sprite& s = *sprite_new(sprites, 1, 16, 8, 64, 64, 2, 0);
  const std::array<int32_t, 2> cells{5, -2};
  const std::array<int32_t, 2> times{100, 100};
  ASSERT_TRUE(key_define<int32_t>(s.cells, cells, times, false, KeyDefine::kCells, kMaxCellKeys, 0,
                                  0, false));
  sprite_advance_cells(s, 256, 0, r.sink());
  EXPECT_EQ(s.src_x, 64);
  EXPECT_EQ(s.src_y, 64);
  s.marked = false;
  sprite_advance_cells(s, 256, 100, r.sink());
  EXPECT_EQ(s.src_x, 16);  // back where it was made
  EXPECT_EQ(s.src_y, 8);
  EXPECT_EQ(s.cells.state, 1);
  sprite_advance_cells(s, 256, 200, r.sink());
  EXPECT_EQ(s.cells.state, 2);  // went round once: a wait on it ends
  // An odd last cell ends the animation on it.
  const std::array<int32_t, 3> ending{0, 1, 3};
  ASSERT_TRUE(key_define<int32_t>(s.cells, ending, times, true, KeyDefine::kCells, kMaxCellKeys, 0,
                                  1000, false));
  sprite_advance_cells(s, 256, 1250, r.sink());
  EXPECT_EQ(s.cells.state, 0);
  EXPECT_EQ(s.src_x, 192);
}

TEST(SpriteTest, TooManyKeysAreRefused) {
  Sprite s;
  std::vector<int32_t> values(65, 1);
  std::vector<int32_t> times(65, 10);
  EXPECT_FALSE(key_define<int32_t>(s.cells, values, times, false, KeyDefine::kCells, kMaxCellKeys,
                                   0, 0, false));
  EXPECT_EQ(s.cells.state, 0);
  values.resize(31);
  EXPECT_TRUE(key_define<int32_t>(s.alfa, values, times, false, KeyDefine::kValues, kValueKeys, 0,
                                  0, false));
  EXPECT_EQ(s.alfa.keys.size(), 32u);  // with the end key
  values.push_back(1);
  EXPECT_FALSE(key_define<int32_t>(s.alfa, values, times, false, KeyDefine::kValues, kValueKeys, 0,
                                   0, false));
  // Appending past the cell table is refused too.
  std::vector<int32_t> many(64, 0);
  cell_keys_clear(s.cells);
  EXPECT_TRUE(cell_keys_add(s.cells, std::span(many).first(60), times, false, 0));
  EXPECT_FALSE(cell_keys_add(s.cells, std::span(many).first(10), times, false, 0));
}

TEST(SpriteTest, TransparencyFadesBetweenKeysAndEnds) {
  Sprites sprites;
  Recorder r;
  Sprite& s = *sprite_new(sprites, 1, 0, 0, 10, 10, 2, 0);
  sprite_alfa_set(s, 255, 0, 0, r.sink());
  EXPECT_EQ(s.level, 255);  // invisible at once
  sprite_alfa_set(s, 0, 500, 1000, r.sink());
  sprite_advance_alfa(s, 1000, r.sink());
  EXPECT_EQ(s.level, 255);
  s.marked = false;
  sprite_advance_alfa(s, 1250, r.sink());
  EXPECT_EQ(s.level, 127);  // (250 * 0 + 250 * 255) / 500
  s.marked = false;
  sprite_advance_alfa(s, 1500, r.sink());
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(s.alfa.state, 0);
  // `sprite_tl_set` ends a running fade at the next frame with its level.
  sprite_alfa_set(s, 200, 1000, 2000, r.sink());
  sprite_advance_alfa(s, 2100, r.sink());
  sprite_tl_set(s, 77);
  sprite_advance_alfa(s, 2110, r.sink());
  EXPECT_EQ(s.level, 77);
  EXPECT_EQ(s.alfa.state, 0);
  // Sync: the start falls on a multiple of the keys' total time.
  const std::array<int32_t, 2> levels{0, 255};
  const std::array<int32_t, 2> times{300, 300};
  ASSERT_TRUE(key_define<int32_t>(s.alfa, levels, times, false, KeyDefine::kValues, kValueKeys,
                                  s.level, 1000, true));
  EXPECT_EQ(s.alfa.start, 600u);
}

TEST(SpriteTest, TurningAndScalingMakeTheTransformedPageStale) {
  Sprite s;
  sprite_rotate(s, 90.0f, 1000, false, 0);
  EXPECT_TRUE(s.transformed);
  s.xvalid = 5;
  sprite_advance_transform(s, 500);
  EXPECT_FLOAT_EQ(s.angle, 45.0f);
  EXPECT_EQ(s.xvalid, 0u);
  sprite_advance_transform(s, 1500);
  EXPECT_FLOAT_EQ(s.angle, 90.0f);
  EXPECT_EQ(s.rot_state, 0);
  sprite_rotate(s, 180.0f, 1000, true, 2000);
  sprite_advance_transform(s, 4000);
  EXPECT_FLOAT_EQ(s.angle, 270.0f);  // endless: past the target at the same speed
  sprite_scale_set(s, true, 2.0f, 1000, 0);
  sprite_advance_transform(s, 500);
  EXPECT_FLOAT_EQ(s.xscale, 1.5f);
  sprite_scale_set(s, false, 0.5f, 0, 0);
  EXPECT_FLOAT_EQ(s.yscale, 0.5f);
}

TEST(SpriteTest, PriorityMovesRespectGroups) {
  Sprites sprites;
  auto make = [&] { return sprite_new(sprites, 1, 0, 0, 1, 1, 2, 0)->handle; };
  const int32_t a = make();
  const int32_t b = make();
  const int32_t c = make();
  const int32_t d = make();
  const int32_t e = make();
  // Order now: e d c b a. Make c and d join b's group: b's group is {d, c, b} lying together.
  ASSERT_TRUE(sprite_priority(sprites, c, b, false, true));  // c just below b
  ASSERT_TRUE(sprite_priority(sprites, d, b, true, true));   // d just above b
  EXPECT_THAT(order_of(sprites), ElementsAre(e, d, b, c, a));
  // `sprite_priority_low`(a, b): a goes under all three.
  ASSERT_TRUE(sprite_priority(sprites, e, b, false, false));
  EXPECT_THAT(order_of(sprites), ElementsAre(d, b, c, e, a));
  ASSERT_TRUE(sprite_priority(sprites, a, b, true, false));
  EXPECT_THAT(order_of(sprites), ElementsAre(a, d, b, c, e));
  // To the top and the bottom; against itself nothing moves; a dead handle is refused.
  ASSERT_TRUE(sprite_priority(sprites, e, 0, true, false));
  ASSERT_TRUE(sprite_priority(sprites, a, 0, false, false));
  EXPECT_THAT(order_of(sprites), ElementsAre(e, d, b, c, a));
  EXPECT_TRUE(sprite_priority(sprites, b, b, true, false));
  EXPECT_THAT(order_of(sprites), ElementsAre(e, d, b, c, a));
  EXPECT_FALSE(sprite_priority(sprites, b, 12345, true, false));
  EXPECT_EQ(sprites.order.size(), 5u);
}

}  // namespace
}  // namespace vostel
