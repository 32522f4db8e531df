// The wall keeps every tile of its set exactly once through every operation, and its per-kind
// counts always match a recount; reserved tiles stay out of plain draws while others remain.
#include "mahjong/wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "mahjong/seeded_random.h"

namespace vostel {
namespace {

using test::SeededRandom;

// Every tile is either in the wall (after the draw index) or among `out`; the counts match.
void expect_consistent(const Wall& w, const std::vector<int32_t>& out, int32_t players) {
  std::map<int32_t, int> seen;
  for (int32_t i = w.draw_index; i < w.size; ++i) ++seen[w.tiles[i]];
  for (const int32_t t : out) ++seen[t];
  std::map<int32_t, int> expected;
  const KindCounts set = wall_composition(players);
  for (int k = 0; k < kKindCount; ++k) {
    for (int c = 0; c < set[k]; ++c) expected[k * 10 + c] = 1;
  }
  ASSERT_EQ(seen, expected);
  KindCounts live{};
  KindCounts unseen{};
  for (int32_t i = w.draw_index; i < w.size; ++i) {
    ++unseen[w.tiles[i] / 10];
    if (!w.reserved[i]) ++live[w.tiles[i] / 10];
  }
  ASSERT_EQ(w.live, live);
  ASSERT_EQ(w.unseen, unseen);
  for (int32_t i = w.size; i < kWallSlots; ++i) ASSERT_EQ(w.tiles[i], kEndOfList);
}

TEST(MahjongWallTest, SetsForTwoThreeAndFourPlayers) {
  for (const int32_t players : {2, 3, 4}) {
    SeededRandom rng(7);
    Wall w;
    wall_build(w, players, rng);
    EXPECT_EQ(w.size, players == 3 ? kThreeWall : kFullWall);
    EXPECT_EQ(w.draw_index, 0);
    expect_consistent(w, {}, players);
    EXPECT_EQ(w.unseen[5], players == 3 ? 0 : 4);
    EXPECT_EQ(w.unseen[1], 4);
    EXPECT_EQ(w.unseen[9], 4);
  }
}

// Every operation in random order, checked after each step.
TEST(MahjongWallTest, EveryOperationKeepsTheSetAndTheCounts) {
  for (const int32_t players : {2, 3, 4}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      SeededRandom rng(seed);
      Wall w;
      wall_build(w, players, rng);
      std::vector<int32_t> out;
      for (int step = 0; step < 400; ++step) {
        const int op = roll(rng, 6);
        const int kind = roll(rng, 40);
        if (op == 0 || op == 1) {
          const int32_t t = wall_draw(w);
          if (t != kEndOfList) out.push_back(t);
        } else if (op == 2 && !out.empty()) {
          const size_t i = static_cast<size_t>(roll(rng, static_cast<int32_t>(out.size())));
          ASSERT_TRUE(wall_return(w, out[i], rng));
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 3) {
          wall_reserve_kind(w, kind);
        } else {
          const Take mode = op == 4 ? Take::kPreferReserved : Take::kUnreservedOnly;
          const int32_t t = wall_take_kind(w, kind, mode);
          if (t != kEndOfList) {
            ASSERT_EQ(t / 10, kind);
            out.push_back(t);
          }
        }
        expect_consistent(w, out, players);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(MahjongWallTest, ReservedTilesStayUntilOnlyTheyRemain) {
  SeededRandom rng(3);
  Wall w;
  wall_build(w, 4, rng);
  for (const int kind : {1, 2, 3, 31, 35}) {
    for (int i = 0; i < 4; ++i) ASSERT_NE(wall_reserve_kind(w, kind), kEndOfList);
  }
  EXPECT_EQ(wall_reserve_kind(w, 1), kEndOfList);
  std::vector<int32_t> out;
  for (int i = 0; i < kFullWall - 20; ++i) {
    const int32_t t = wall_draw(w);
    EXPECT_FALSE(t / 10 == 1 || t / 10 == 2 || t / 10 == 3 || t / 10 == 31 || t / 10 == 35) << t;
    out.push_back(t);
  }
  // An unreserved take finds none of them; a take that prefers them does.
  EXPECT_EQ(wall_take_kind(w, 31, Take::kUnreservedOnly), kEndOfList);
  const int32_t taken = wall_take_kind(w, 31, Take::kPreferReserved);
  EXPECT_EQ(taken / 10, 31);
  out.push_back(taken);
  // Then the plain draws take the reserved tiles, and an empty wall answers -1.
  for (int i = 0; i < 19; ++i) out.push_back(wall_draw(w));
  expect_consistent(w, out, 4);
  EXPECT_EQ(wall_left(w), 0);
  EXPECT_EQ(wall_draw(w), kEndOfList);
  EXPECT_EQ(wall_take_kind(w, 5, Take::kPreferReserved), kEndOfList);
}

TEST(MahjongWallTest, ReturnRefusesWhatCouldNotHaveLeftTheWall) {
  SeededRandom rng(5);
  Wall w;
  wall_build(w, 3, rng);
  EXPECT_FALSE(wall_return(w, 10, rng));  // nothing drawn yet
  const int32_t drawn = wall_draw(w);
  const int32_t in_wall = w.tiles[w.draw_index];
  for (const int32_t bad : {in_wall, -1, 600, 0, 50, 14, 400, 20}) {
    EXPECT_FALSE(wall_return(w, bad, rng)) << bad;
  }
  EXPECT_TRUE(wall_return(w, drawn, rng));
  expect_consistent(w, {}, 3);
}

// The shuffle gives every kind its fair share of the first position.
TEST(MahjongWallTest, ShuffleSpreadsEveryKindOverThePositions) {
  SeededRandom rng(11);
  std::map<int, int> first;
  std::map<int, int> last;
  constexpr int kBuilds = 3400;
  for (int i = 0; i < kBuilds; ++i) {
    Wall w;
    wall_build(w, 4, rng);
    ++first[w.tiles[0] / 10];
    ++last[w.tiles[kFullWall - 1] / 10];
  }
  ASSERT_EQ(first.size(), 34u);
  ASSERT_EQ(last.size(), 34u);
  for (const auto& [kind, n] : first) EXPECT_NEAR(n, kBuilds / 34, 45) << kind;
  for (const auto& [kind, n] : last) EXPECT_NEAR(n, kBuilds / 34, 45) << kind;
}

}  // namespace
}  // namespace vostel
