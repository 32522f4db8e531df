// Computer hand planning: every level plans fourteen tiles the set can hold, with the call flags
// of its groups, for 2, 3 and 4 players; the favoured computer's tiles are kept back.
#include "mahjong/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "mahjong/game.h"
#include "mahjong/seeded_random.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

using test::SeededRandom;

// Levels whose templates append a triple run without looking at the tiles left.
bool may_plan_missing_tiles(int32_t level) {
  return level == 17 || level == 22 || level == 40 || level == 45 || level == 52;
}

// Groups are whole: a pon flag on three slots of one kind, chi flags 1, 2, 3 on a run.
void expect_groups_whole(const PlanDraft& d) {
  for (int s = 0; s < kHandSlots;) {
    const int32_t f = d.calls[s];
    if (f == kInHand) {
      ++s;
      continue;
    }
    ASSERT_LE(s + 3, kHandSlots);
    for (int i = 0; i < 3; ++i) {
      if (f == kPon) {
        EXPECT_EQ(d.calls[s + i], kPon);
        EXPECT_EQ(d.kinds[s + i], d.kinds[s]);
      } else {
        EXPECT_EQ(d.calls[s + i], kChi + i);
        EXPECT_EQ(d.kinds[s + i], d.kinds[s] + i);
      }
    }
    s += 3;
  }
}

TEST(MahjongPlanTest, EveryLevelPlansAWholeHandForEveryTable) {
  int bamboo_789 = 0;  // the run generator reaches the last run of the last suit
  for (const int32_t players : {2, 3, 4}) {
    const KindCounts set = wall_composition(players);
    for (int32_t level = -1; level <= 56; ++level) {
      for (uint32_t seed = 1; seed <= 12; ++seed) {
        SeededRandom rng(seed * 977 + static_cast<uint32_t>(level));
        PlanDraft d = plan_draft(players);
        plan_for_level(d, level, players, rng);
        ASSERT_EQ(d.filled, kHandSlots) << level;
        std::map<int, int> used;
        for (const int32_t k : d.kinds) {
          ASSERT_TRUE(is_valid_kind(k)) << level;
          ++used[k];
        }
        for (const auto& [k, n] : used) {
          EXPECT_LE(n, 4) << "level " << level << " kind " << k;
          if (!may_plan_missing_tiles(level)) {
            EXPECT_LE(n, set[k]) << level << " kind " << k;
          }
        }
        // The plan is a winning shape of its own.
        HandSlots hand{};
        for (int s = 0; s < kHandSlots; ++s) hand[s] = d.kinds[s] * 10;
        EXPECT_NE(hand_is_complete(hand, HandSlots{}), kNotComplete) << level;
        expect_groups_whole(d);
        for (int i = 0; i < kHandSlots; ++i) {
          if (d.calls[i] == kChi && d.kinds[i] == 27) ++bamboo_789;
        }
        EXPECT_TRUE(d.riichi == 0 || d.riichi == 1);
        EXPECT_TRUE(d.calls_allowed == 0 || d.calls_allowed == 1);
      }
    }
  }
  EXPECT_GT(bamboo_789, 0);
}

// Plans of three-player tables use no characters 2 to 8, and never North for a pair or triplet.
TEST(MahjongPlanTest, ThreePlayerFlushesFallBackToTheTilesOfTheSet) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeededRandom rng(seed);
    PlanDraft d = plan_draft(3);
    plan_for_level(d, 23, 3, rng);  // Character flush
    for (int s = 0; s < kHandSlots; ++s) {
      const int k = d.kinds[s];
      EXPECT_FALSE(k >= 2 && k <= 8) << seed;
      if (d.calls[s] == kPon || d.calls[s] == kInHand) {
        const bool paired = (s > 0 && d.kinds[s - 1] == k) || (s < 13 && d.kinds[s + 1] == k);
        if (paired) {
          EXPECT_NE(k, 34) << seed;
        }
      }
    }
  }
}

// Seven pairs and thirteen orphans plan no callable group.
TEST(MahjongPlanTest, PairAndOrphanHandsHaveNoCallableGroups) {
  int seen = 0;
  for (const int32_t level : {6, 27, 42}) {
    for (uint32_t seed = 1; seed <= 100; ++seed) {
      SeededRandom rng(seed);
      PlanDraft d = plan_draft(4);
      plan_for_level(d, level, 4, rng);
      HandSlots hand{};
      for (int s = 0; s < kHandSlots; ++s) hand[s] = d.kinds[s] * 10;
      const int32_t shape = hand_is_complete(hand, HandSlots{});
      if (shape == kSevenPairsShape || shape == kThirteenOrphansShape) {
        ++seen;
        EXPECT_EQ(d.calls, HandSlots{}) << level << " " << seed;
      }
    }
  }
  EXPECT_GT(seen, 100);
}

// Levels that keep their own template show its flags every time.
TEST(MahjongPlanTest, LevelsWithTheirOwnTemplateKeepItsFlags) {
  struct Case {
    int32_t level;
    int32_t riichi;
    int32_t calls;  // -1: either
  };
  for (const Case& c :
       {Case{35, 0, 0}, Case{49, 0, 1}, Case{50, 0, 1}, Case{51, 0, 1}, Case{39, 0, -1}}) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
      SeededRandom rng(seed);
      PlanDraft d = plan_draft(4);
      plan_for_level(d, c.level, 4, rng);
      EXPECT_EQ(d.riichi, c.riichi) << c.level;
      if (c.calls >= 0) {
        EXPECT_EQ(d.calls_allowed, c.calls) << c.level;
      }
    }
  }
}

MahjongGame table(int32_t players, uint32_t seed) {
  MahjongGame g;
  g.rules.players = players;
  g.level = {27, 6, 21};
  g.strength = {1, 2, 3};
  SeededRandom rng(seed);
  wall_build(g.wall, players, rng);
  return g;
}

TEST(MahjongPlanTest, FavouredComputerGetsItsTilesKeptBack) {
  for (const int32_t players : {2, 3, 4}) {
    std::map<int32_t, int> favoured;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      MahjongGame g = table(players, seed);
      SeededRandom rng(seed);
      maj_plan_com_hands(g, rng);
      ASSERT_LT(g.favoured, computers_playing(g));
      ++favoured[g.favoured];
      KindCounts kept{};
      for (int32_t i = 0; i < g.wall.size; ++i) kept[g.wall.tiles[i] / 10] += g.wall.reserved[i];
      KindCounts planned{};
      for (const int32_t k : g.plan[g.favoured]) ++planned[k];
      for (int k = 0; k < kKindCount; ++k) {
        EXPECT_EQ(kept[k], std::min(planned[k], wall_composition(players)[k])) << k;
        EXPECT_EQ(g.wall.live[k], g.wall.unseen[k] - kept[k]);
      }
      for (int32_t c = 0; c < computers_playing(g); ++c) {
        EXPECT_EQ(g.waiting[c], 0);
        EXPECT_EQ(g.plan_tiles[c][0], kEmptySlot);
      }
    }
    // The stronger computers are favoured more often, but not always.
    if (players == 4) {
      EXPECT_GT(favoured[2], favoured[0]);
      EXPECT_GT(favoured[0], 0);
    }
    if (players == 2) {
      EXPECT_EQ(favoured[0], 60);
    }
  }
}

// A strength below 1 counts as 1 (the roll is below four times the strength).
TEST(MahjongPlanTest, StrengthBelowOneCountsAsOne) {
  MahjongGame g = table(4, 9);
  g.strength = {0, -5, 0};
  SeededRandom rng(1);
  maj_plan_com_hands(g, rng);
  EXPECT_TRUE(is_computer(g.favoured));
}

TEST(MahjongPlanTest, ProgressStartsByDifficulty) {
  struct Case {
    int32_t players;
    int32_t difficulty;
    int32_t survival;
    int32_t low;
  };
  for (const Case& c : {Case{4, 0, 0, 4}, Case{4, 4, 0, 9}, Case{3, 4, 0, 9}, Case{3, 2, 0, 6},
                        Case{4, 4, 1, 4}, Case{2, 4, 0, 4}, Case{4, 3, 0, 7}}) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      MahjongGame g = table(c.players, seed);
      g.difficulty = c.difficulty;
      g.survival = c.survival;
      SeededRandom rng(seed);
      maj_plan_com_hands(g, rng);
      for (int32_t i = 0; i < computers_playing(g); ++i) {
        EXPECT_GE(g.progress[i], c.low);
        EXPECT_LE(g.progress[i], c.low + 2);
      }
    }
  }
}

}  // namespace
}  // namespace vostel
