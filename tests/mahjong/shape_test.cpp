/*
 * Checks the hand-shape evaluator against fixed cases and against a second, plain implementation
 * built here from the same primitives. plain_shape tries thirteen orphans, then seven pairs, then
 * a standard reading for each pair candidate. plain_waits adds each valid kind in turn to the
 * tiles outside the winning slot and asks plain_shape whether the result is complete. waits_of
 * turns the engine's terminated wait array into a vector, so the fixed and random tests compare
 * whole wait lists. Kinds run 1–9, 11–19 and 21–29 for the three suits and 31–37 for honours, as
 * the thirteen-sided wait case shows.
 */
#include "mahjong/shape.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mahjong/hand_builder.h"
#include "mahjong/random_hands.h"

namespace vostel {
namespace {

using test::make_hand;

// The shape test written out plainly: every pair candidate, then the whole greedy walk. The
// evaluator's own test splits the walk by suit; both must always agree.
HandShape plain_shape(const TileCounts& counts) {
  // The order decides the answer when tiles fit several shapes. Thirteen orphans is tried first,
  // then seven pairs, so twin runs that also make seven pairs come back as seven pairs here, and
  // the engine must agree.
  if (is_thirteen_orphans(counts)) return kThirteenOrphansShape;
  const PairCandidates pairs = pair_candidates(counts);
  // Seven distinct pair candidates are needed. Four alike count as a single candidate, so 1111m
  // with five other pairs stops at six.
  if (pairs.count >= 7) return kSevenPairsShape;
  for (int i = 0; i < pairs.count; ++i) {
    // Each candidate works on its own copy, so removing one pair never carries over into the next
    // try.
    TileCounts c = counts;
    c.n[pairs.kinds[i]] -= 2;
    // The callback accepts every set, so the walk only asks whether the remaining tiles split
    // fully into sets.
    if (walk_sets(c, [](int, bool) { return true; })) return kStandardShape;
  }
  return kNotComplete;
}

std::vector<int32_t> plain_waits(const HandEval& eval) {
  // Counting leaves out kWinSlot, so the waits are those of the thirteen tiles before the win. For
  // 123m456p789s23s55m this gives kinds 21 and 24, the 1s and the 4s.
  TileCounts c = hand_count(eval.hand, eval.call_flags, kWinSlot);
  std::vector<int32_t> waits;
  for (int k = 1; k <= 37; ++k) {
    // Kinds 10, 20 and 30 are not tiles and are skipped. A kind already held four times is never
    // listed as a wait.
    if (!is_valid_kind(k) || c.n[k] == 4) continue;
    // The added tile is taken back after the check, so every kind is tried against the same
    // counts.
    ++c.n[k];
    if (plain_shape(c) != kNotComplete) waits.push_back(k);
    --c.n[k];
  }
  return waits;
}

// Takes the evaluation by value, so the caller's case is left as built.
std::vector<int32_t> waits_of(HandEval eval) {
  // hand_waits fills eval.waits and returns how many waits it found. The entry just after the last
  // wait must be kEndOfList.
  const int32_t n = hand_waits(eval);
  std::vector<int32_t> waits(eval.waits.begin(), eval.waits.begin() + n);
  EXPECT_EQ(eval.waits[n], kEndOfList);
  return waits;
}

TEST(MahjongShapeTest, CompleteHandsByShape) {
  const struct {
    const char* name;
    HandEval hand;
    int32_t shape;
  } cases[] = {
      {"runs and a pair", make_hand("123m456p789s234s5m", "5m"), kStandardShape},
      {"triplets", make_hand("111m999p555z777s3z", "3z"), kStandardShape},
      {"four of a kind as triplet and run", make_hand("111123m456p789s4p", "4p"), kStandardShape},
      {"seven pairs", make_hand("1122m3344p5566s7z", "7z"), kSevenPairsShape},
      {"thirteen orphans", make_hand("19m19p19s1234567z", "1m"), kThirteenOrphansShape},
      {"thirteen orphans with the pair drawn", make_hand("119m19p19s123456z", "7z"),
       kThirteenOrphansShape},
      // Four alike give one pair candidate, so six candidates and no seven pairs.
      {"four alike is no seven pairs", make_hand("1111m22p55p33s77s6z", "6z"), kNotComplete},
      {"two pairs and a lone tile", make_hand("123m456p789s22s55m", "6m"), kNotComplete},
      {"two lone honours", make_hand("123m456p789s111z2z", "3z"), kNotComplete},
      {"run across a suit edge", make_hand("89m1p456p789s234s5z", "5z"), kNotComplete},
      {"run across the honours", make_hand("89s1z456p789p234m1m", "1m"), kNotComplete},
      {"thirteen orphans short of one kind", make_hand("119m19p19s123455z", "6z"), kNotComplete},
      {"called groups count as complete",
       make_hand("456p789s1z", "1z", {{kPon, "555z"}, {kChi, "123m"}}), kStandardShape},
      {"kans too",
       make_hand("1z", "1z",
                 {{kClosedKan, "1111m"}, {kOpenKan, "2222p"}, {kPon, "333s"}, {kChi, "789s"}}),
       kStandardShape},
      // The count stops at the first empty slot: the engine takes a pair and a set as complete.
      {"short hand", make_hand("11m123p", ""), kStandardShape},
      {"no tiles at all", make_hand("", ""), kNotComplete},
  };
  // Only the tile slots and the call flags go into the shape. Each case's name is printed with any
  // failure.
  for (const auto& c : cases) {
    EXPECT_EQ(hand_is_complete(c.hand.hand, c.hand.call_flags), c.shape) << c.name;
  }
}

// A tile is its kind times ten plus a copy number, so 5 is kind 0 and 380 is kind 38, and neither
// kind exists. The test expects such a tile never to fill the set it replaces.
TEST(MahjongShapeTest, TilesOfUnusedKindsAreNeverUsedUp) {
  HandEval eval = make_hand("123m456p789s234s5m", "5m");
  eval.hand[4] = 5;  // kind 0 in place of a 5-circles
  EXPECT_EQ(hand_is_complete(eval.hand, eval.call_flags), kNotComplete);
  eval.hand[4] = 380;
  EXPECT_EQ(hand_is_complete(eval.hand, eval.call_flags), kNotComplete);
}

TEST(MahjongShapeTest, WaitsOfKnownShapes) {
  const struct {
    const char* name;
    HandEval hand;
    std::vector<int32_t> waits;
  } cases[] = {
      {"nine gates", make_hand("1112345678999m", ""), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"thirteen-sided",
       make_hand("19m19p19s1234567z", ""),
       {1, 9, 11, 19, 21, 29, 31, 32, 33, 34, 35, 36, 37}},
      {"thirteen orphans, one missing", make_hand("119m19p19s123456z", ""), {37}},
      {"seven pairs single", make_hand("1122m3344p5566s7z", ""), {37}},
      {"two sides", make_hand("123m456p789s23s55m", ""), {21, 24}},
      {"edge", make_hand("123m456p789s12s55m", ""), {23}},
      {"closed", make_hand("123m456p789s13s55m", ""), {22}},
      {"pair or edge", make_hand("1112m456p789s234s", ""), {2, 3}},
      {"shanpon", make_hand("123m456p789s55s77z", ""), {25, 37}},
      {"honours wait on pairs", make_hand("111z222z333z44z55z", ""), {34, 35}},
      {"none", make_hand("1357m2468p1357s9s", ""), {}},
      {"called groups, two sides",
       make_hand("23m55m", "", {{kPon, "777z"}, {kChi, "123p"}, {kClosedKan, "1111s"}}),
       {1, 4}},
  };
  // The vectors are compared in order, so hand_waits must list the waits by rising kind, as
  // plain_waits does.
  for (const auto& c : cases) EXPECT_EQ(waits_of(c.hand), c.waits) << c.name;
}

TEST(MahjongShapeTest, WaitsLeaveOutSlot13) {
  // Here 9m sits in the winning slot and is no wait of this hand. 211 is kind 21, which is a wait.
  // Neither changes the list, because the winning slot is not counted.
  HandEval eval = make_hand("123m456p789s23s55m", "9m");
  EXPECT_EQ(waits_of(eval), (std::vector<int32_t>{21, 24}));
  eval.hand[kWinSlot] = 211;  // the winning tile itself does not change what the hand waited on
  EXPECT_EQ(waits_of(eval), (std::vector<int32_t>{21, 24}));
}

TEST(MahjongShapeTest, EveryCompleteHandWaitedOnItsWinningTile) {
  // A fixed seed gives the same 3000 hands on every run, and the loop index in each message
  // identifies a failing hand.
  std::mt19937 rng(6);
  for (int i = 0; i < 3000; ++i) {
    const HandEval eval = test::random_complete_hand(rng, i % 3 == 0);
    ASSERT_NE(hand_is_complete(eval.hand, eval.call_flags), kNotComplete) << i;
    // A complete hand without its winning tile must wait on that tile's kind, whatever other waits
    // it also has.
    EXPECT_THAT(waits_of(eval), ::testing::Contains(kind_of(eval.hand[kWinSlot]))) << i;
  }
}

// The split by suits must never change an answer: random hands near completion, and damaged
// hands holding tiles of unused kinds, against the plain walk.
TEST(MahjongShapeTest, SuitSplitAgreesWithThePlainWalk) {
  // A fixed seed makes the 20000 damaged hands repeatable. ASSERT stops at the first disagreement,
  // so one bad hand does not flood the output.
  std::mt19937 rng(61);
  for (int i = 0; i < 20000; ++i) {
    HandEval eval = test::random_complete_hand(rng, i % 4 == 0);
    test::disturb_hand(rng, eval, i % 5 == 0);
    // These counts include the winning slot because the shape is that of the whole hand.
    // plain_waits recounts without it.
    const TileCounts counts = hand_count(eval.hand, eval.call_flags);
    ASSERT_EQ(hand_is_complete(eval.hand, eval.call_flags), plain_shape(counts)) << i;
    ASSERT_EQ(waits_of(eval), plain_waits(eval)) << i;
  }
}

}  // namespace
}  // namespace vostel
