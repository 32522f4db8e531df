// The computer players: their draws with luck, unluck and the rigged level, their calls, their
// way to a waiting hand, and the wall staying whole through all of it.
#include "mahjong/computer.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "mahjong/dealing.h"
#include "mahjong/hand_builder.h"
#include "mahjong/seeded_random.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

using test::SeededRandom;

// A four-player table on a shuffled wall; every hand and discard list empty.
MahjongGame table(uint32_t seed, int32_t players = 4) {
  MahjongGame g;
  g.rules.players = players;
  SeededRandom rng(seed);
  maj_build_wall(g, rng);
  g.my_hand.fill(kEmptySlot);
  g.my_discards.fill(kEndOfList);
  for (int c = 0; c < kComputers; ++c) {
    g.com_hand[c].fill(kEmptySlot);
    g.com_discards[c].fill(kEndOfList);
    g.plan_tiles[c].fill(kEmptySlot);
  }
  g.favoured = 2;
  return g;
}

void give_plan(MahjongGame& g, int32_t c, std::string_view tiles, const HandSlots& calls = {}) {
  const std::vector<int> kinds = test::kinds_of(tiles);
  ASSERT_EQ(kinds.size(), 14u);
  for (int s = 0; s < kHandSlots; ++s) g.plan[c][s] = kinds[s];
  g.plan_calls[c] = calls;
}

// Every tile is in the wall or held somewhere outside it, once.
void expect_whole(const MahjongGame& g, const std::vector<int32_t>& outside) {
  std::map<int32_t, int> n;
  for (int32_t i = g.wall.draw_index; i < g.wall.size; ++i) ++n[g.wall.tiles[i]];
  for (const int32_t t : outside) ++n[t];
  for (const auto& [tile, count] : n) EXPECT_EQ(count, 1) << tile;
  EXPECT_EQ(static_cast<int32_t>(n.size()), g.wall.size);
}

std::vector<int32_t> tiles_of(const HandSlots& hand) {
  std::vector<int32_t> out;
  for (const int32_t t : hand) {
    if (is_tile_code(t)) out.push_back(t);
  }
  return out;
}

// A computer made waiting the way the scripts do it.
MahjongGame waiting_computer(uint32_t seed) {
  MahjongGame g = table(seed);
  give_plan(g, 0, "123m456p789s123s11z");
  SeededRandom rng(seed);
  EXPECT_EQ(maj_com_to_tenpai(g, rng, 0, -1), 1);
  g.waiting[0] = 1;
  return g;
}

TEST(MahjongComputerTest, ToTenpaiLeavesTheHandOneTileShortAndTheWallWhole) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MahjongGame g = waiting_computer(seed);
    HandEval eval;
    eval.hand = g.com_hand[0];
    EXPECT_EQ(g.com_hand[0][kWinSlot], kEmptySlot);
    EXPECT_GT(hand_waits(eval), 0) << seed;
    EXPECT_EQ(g.com_hand[0], g.plan_tiles[0]);
    expect_whole(g, tiles_of(g.com_hand[0]));
  }
}

TEST(MahjongComputerTest, CompleteGivesTheWholePlanOrNothing) {
  MahjongGame g = table(4);
  give_plan(g, 1, "111222333z44z555z");
  EXPECT_EQ(maj_com_complete(g, 1), 1);
  EXPECT_EQ(hand_is_complete(g.com_hand[1], g.com_calls[1]), kStandardShape);
  expect_whole(g, tiles_of(g.com_hand[1]));
  // Nobody can complete the same honours again.
  give_plan(g, 0, "111222333z44z555z");
  EXPECT_FALSE(plan_available(g, 0));
  EXPECT_EQ(maj_com_complete(g, 0), 0);
  // A plan with a free entry is never available.
  give_plan(g, 2, "123m456p789s123s11z");
  g.plan[2][5] = kEndOfList;
  EXPECT_EQ(maj_com_complete(g, 2), 0);
}

// With luck 0 a waiting computer draws as plainly as anyone: the same tile and the same wall as a
// plain draw after the two rolls; with unluck 100 it does not even roll for luck.
TEST(MahjongComputerTest, NoLuckNoFishing) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    for (const int32_t unluck : {0, 100}) {
      MahjongGame g = waiting_computer(seed);
      g.com_luck[0] = unluck == 100 ? 100 : 0;
      g.com_unluck[0] = unluck;
      MahjongGame plain = g;
      SeededRandom rng(seed + 1000);
      SeededRandom plain_rng(seed + 1000);
      const int32_t tile = maj_com_draw(g, rng, 0);
      // The unluck roll; unless it already decided on a plain draw, the luck roll.
      if (plain_rng.next() % 400 > 4 * unluck) plain_rng.next();
      EXPECT_EQ(tile, wall_draw(plain.wall));
      EXPECT_EQ(g.wall.tiles, plain.wall.tiles);
      EXPECT_EQ(rng.draws, plain_rng.draws);
    }
  }
}

// A lucky computer finds its winning tile among the next four and keeps it.
TEST(MahjongComputerTest, LuckyComputerFishesItsWinningTile) {
  int wins = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MahjongGame g = waiting_computer(seed);
    g.com_luck[0] = 100;
    // Put a winning tile third in line.
    int32_t win_at = -1;
    for (int32_t i = g.wall.draw_index; i < g.wall.size && win_at < 0; ++i) {
      if (evaluate_com_draw(g, 0, g.wall.tiles[i]) > 0) win_at = i;
    }
    if (win_at < 0) continue;  // every winning tile is gone already
    std::swap(g.wall.tiles[win_at], g.wall.tiles[g.wall.draw_index + 2]);
    std::swap(g.wall.reserved[win_at], g.wall.reserved[g.wall.draw_index + 2]);
    SeededRandom rng(seed);
    const int32_t tile = maj_com_draw(g, rng, 0);
    if (evaluate_com_draw(g, 0, tile) > 0) ++wins;
    EXPECT_EQ(g.com_hand[0][kWinSlot], kEmptySlot);
    std::vector<int32_t> out = tiles_of(g.com_hand[0]);
    out.push_back(tile);
    expect_whole(g, out);
  }
  EXPECT_GE(wins, 30);
}

// At level 20 a computer that is not waiting never draws what the human in riichi waits on,
// and when only such tiles are left it still draws one.
TEST(MahjongComputerTest, RiggedLevelNeverFeedsTheHuman) {
  MahjongGame g = table(21);
  const HandEval human = test::make_hand("123m456p789s11z23s", "");
  g.my_hand = human.hand;
  g.my_riichi = 1;
  for (int i = 0; i < kHandSlots; ++i) {
    if (is_tile_code(g.my_hand[i]))
      wall_take_kind(g.wall, g.my_hand[i] / 10, Take::kUnreservedOnly);
  }
  g.level[1] = 20;
  give_plan(g, 1, "111222333z44z555z");
  SeededRandom rng(2);
  for (int i = 0; i < 60; ++i) {
    const int k = maj_com_draw(g, rng, 1) / 10;
    ASSERT_NE(k, 21);
    ASSERT_NE(k, 24);
  }
  Wall only_winners;
  only_winners.size = 3;
  only_winners.tiles[0] = 210;
  only_winners.tiles[1] = 211;
  only_winners.tiles[2] = 240;
  only_winners.set = wall_composition(4);
  only_winners.live[21] = only_winners.unseen[21] = 2;
  only_winners.live[24] = only_winners.unseen[24] = 1;
  g.wall = only_winners;
  const int32_t forced = maj_com_draw(g, rng, 1);
  EXPECT_TRUE(forced / 10 == 21 || forced / 10 == 24);
  EXPECT_EQ(wall_left(g.wall), 2);
}

TEST(MahjongComputerTest, DrawsFromAnEmptyWallAnswerMinusOne) {
  MahjongGame g = waiting_computer(3);
  g.com_luck[0] = 100;
  g.wall.draw_index = g.wall.size;
  SeededRandom rng(1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(maj_com_draw(g, rng, 0), kEndOfList);
  g.waiting[0] = 0;
  EXPECT_EQ(maj_com_draw(g, rng, 0), kEndOfList);
  EXPECT_EQ(maj_my_draw(g, rng), kEndOfList);
}

// Fishing with fewer than four tiles left uses what is left.
TEST(MahjongComputerTest, FishingNearTheEndUsesWhatIsLeft) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    MahjongGame g = waiting_computer(seed);
    g.com_luck[0] = 100;
    while (wall_left(g.wall) > 2) wall_draw(g.wall);
    SeededRandom rng(seed);
    const int32_t tile = maj_com_draw(g, rng, 0);
    ASSERT_NE(tile, kEndOfList);
    EXPECT_EQ(wall_left(g.wall), 1);
  }
}

TEST(MahjongComputerTest, UsefulnessOfCandidates) {
  KindCounts w{};
  w[3] = 2;   // 3m twice
  w[35] = 1;  // White
  w[14] = 2;
  w[15] = 2;
  struct Case {
    int kind;
    int32_t players;
    int32_t value;
  };
  for (const Case& c :
       {Case{3, 3, 27}, Case{9, 3, -3}, Case{35, 4, 16}, Case{36, 4, 1}, Case{31, 4, 0},
        Case{14, 4, 3 + 4 + 2 + 2}, Case{19, 4, 0 + 2}, Case{3, 4, 2 + 4 + 1}}) {
    EXPECT_EQ(com_draw_usefulness(w, c.kind, c.players), c.value) << c.kind;
  }
}

// A computer that discarded the kind itself never calls on it; four groups or no calling plan
// refuse too.
TEST(MahjongComputerTest, CallsAreRefusedByDiscardsAndPlans) {
  MahjongGame g = table(8);
  give_plan(g, 1, "555z123m456p789s11z", {kPon, kPon, kPon});
  g.will_call[1] = 1;
  g.last_discard = wall_take_kind(g.wall, 35, Take::kUnreservedOnly);
  g.last_discarder = kHuman;
  g.com_discards[1][0] = 351;
  SeededRandom rng(1);
  EXPECT_EQ(maj_com_pon(g, rng, 1), 0);
  g.com_discards[1][0] = kEndOfList;
  g.will_call[1] = 0;
  EXPECT_EQ(maj_com_pon(g, rng, 1), 0);
  g.will_call[1] = 1;
  g.com_calls[1][11] = kPon;
  EXPECT_EQ(maj_com_pon(g, rng, 1), 0);
  g.com_calls[1][11] = kInHand;
  g.waiting[1] = 1;
  EXPECT_EQ(maj_com_pon(g, rng, 1), 0);
  g.waiting[1] = 0;
  g.last_discard = 600;
  EXPECT_EQ(maj_com_pon(g, rng, 1), 0);
}

// Only the favoured computer may use the tiles kept back for it.
TEST(MahjongComputerTest, KeptBackTilesAreForTheFavouredComputerOnly) {
  for (const int32_t c : {1, 2}) {
    MahjongGame g = table(9);
    g.favoured = 2;
    give_plan(g, c, "123m456p789s11z555z", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kPon, kPon, kPon});
    g.will_call[c] = 1;
    g.last_discard = wall_take_kind(g.wall, 35, Take::kUnreservedOnly);
    g.last_discarder = kHuman;
    for (int i = 0; i < 3; ++i) wall_reserve_kind(g.wall, 35);
    SeededRandom rng(1);
    ASSERT_EQ(maj_com_pon(g, rng, c), c == 2 ? 1 : 0);
    if (c != 2) continue;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g.com_hand[c][i] / 10, 35);
      EXPECT_EQ(g.com_calls[c][i], kPon);
      EXPECT_EQ(g.plan[c][i], 35);
      EXPECT_EQ(g.plan_calls[c][i], kPon);
      EXPECT_EQ(g.plan_tiles[c][i], g.com_hand[c][i]);
      EXPECT_EQ(g.com_claimed[c][i], i == 2 ? 1 : 0);  // computer 2 from the human
    }
    EXPECT_EQ(g.com_hand[c][0], g.last_discard);
    // The rest of the plan moved back behind the group in its order.
    const std::vector<int> rest = test::kinds_of("123m456p789s11z");
    for (int s = 3; s < kHandSlots; ++s) EXPECT_EQ(g.plan[c][s], rest[s - 3]);
  }
}

TEST(MahjongComputerTest, ChiTakesTheMiddleOfItsPlannedRun) {
  int calls = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MahjongGame g = table(seed);
    give_plan(g, 0, "11z123p456m789s123s", {0, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    g.will_call[0] = 2;
    g.last_discard = wall_take_kind(g.wall, 5, Take::kUnreservedOnly);
    g.last_discarder = kHuman;
    SeededRandom rng(seed);
    // Never on a kind it let go itself.
    g.com_discards[0][0] = 52;
    MahjongGame refused = g;
    SeededRandom refused_rng(seed);
    EXPECT_EQ(maj_com_chi(refused, refused_rng, 0), 0);
    g.com_discards[0][0] = kEndOfList;
    if (maj_com_chi(g, rng, 0) == 0) continue;
    ++calls;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g.com_calls[0][i], kChi + i);
      EXPECT_EQ(g.com_hand[0][i] / 10, 4 + i);
      EXPECT_EQ(g.com_claimed[0][i], i == 1 ? 1 : 0);
      EXPECT_EQ(g.plan[0][i], 4 + i);
    }
    EXPECT_EQ(g.com_hand[0][1], g.last_discard);
    std::vector<int32_t> out = {g.com_hand[0][0], g.com_hand[0][1], g.com_hand[0][2]};
    expect_whole(g, out);
  }
  // Eager computers call half the time.
  EXPECT_GT(calls, 8);
  EXPECT_LT(calls, 32);
}

TEST(MahjongComputerTest, DiscardSlotIsNeverACalledSlot) {
  MahjongGame g = table(2);
  g.com_calls[0] = {kPon, kPon, kPon, kChi, kChi + 1, kChi + 2};
  SeededRandom rng(4);
  std::map<int32_t, int> slots;
  for (int d = 0; d < 25; ++d) {
    g.com_discards[0].fill(kEndOfList);
    for (int i = 0; i < d; ++i) g.com_discards[0][i] = 10;
    for (int i = 0; i < 40; ++i) ++slots[maj_com_discard_slot(g, rng, 0)];
  }
  EXPECT_EQ(slots.begin()->first, 6);
  EXPECT_EQ(slots.rbegin()->first, 13);
  EXPECT_EQ(slots.size(), 8u);
}

}  // namespace
}  // namespace vostel
