/*
 * Checks the tile helpers: dora succession from an indicator, the per-kind classification tables,
 * wind numbers, and how the tiles in a hand are counted. Kinds are 1–9, 11–19, 21–29 and 31–37. A
 * tile is its kind times ten plus a copy number, so the tile 120 counts toward kind 12.
 */
#include "mahjong/tile.h"

#include <gtest/gtest.h>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

TEST(MahjongTileTest, DoraFollowsItsIndicatorAndWrapsWithinItsFamily) {
  const struct {
    int indicator, dora;
  } cases[] = {
      {1, 2},   {8, 9},   {9, 1},   {11, 12}, {19, 11}, {21, 22}, {29, 21}, {31, 32}, {33, 34},
      {34, 31}, {35, 36}, {36, 37}, {37, 35}, {0, -1},  {10, -1}, {30, -1}, {38, -1}, {-1, -1},
  };
  // Suits wrap from 9 back to 1, the four winds from 34 back to 31, and the three dragons from 37
  // back to 35. Non-kinds such as 0, 10, 30, 38 and -1 give -1.
  for (const auto& c : cases) EXPECT_EQ(dora_after(c.indicator), c.dora) << c.indicator;
}

TEST(MahjongTileTest, KindTablesSortEveryKind) {
  for (int k = 0; k < kKindCount; ++k) {
    const bool valid = is_valid_kind(k);
    EXPECT_EQ(valid, (k >= 1 && k <= 37 && k % 10 != 0 && k != 38 && k != 39)) << k;
    // Every valid kind is exactly one of simple, terminal, honour.
    if (valid) {
      EXPECT_EQ(is_simple_kind(k) + is_terminal_kind(k) + is_honour_kind(k), 1) << k;
    }
    EXPECT_EQ(is_orphan_kind(k), is_terminal_kind(k) || is_honour_kind(k)) << k;
    // Open triplets are worth 4 fu for terminals and honours, 2 for simples and 0 for anything
    // that is not a kind.
    EXPECT_EQ(open_triplet_fu(k), is_orphan_kind(k) ? 4 : is_simple_kind(k) ? 2 : 0) << k;
  }
  const struct {
    int kind, outside;
  } classes[] = {{1, 2},  {2, 0},  {7, 1},  {9, 2},  {17, 1}, {19, 2}, {27, 1},
                 {29, 2}, {31, 3}, {37, 3}, {15, 0}, {0, 0},  {30, 0}};
  // The outside class is 0 for simples and non-kinds, 2 for terminals, 3 for honours, and 1 for
  // the 7s listed here.
  for (const auto& c : classes) EXPECT_EQ(outside_class(c.kind), c.outside) << c.kind;
  int green = 0;
  for (int k = 0; k < kKindCount; ++k) green += is_green_kind(k);
  EXPECT_EQ(green, 6);
  EXPECT_TRUE(is_green_kind(36));
  EXPECT_FALSE(is_green_kind(25));
}

TEST(MahjongTileTest, WindNumbersOutsideTheFourAreNoWind) {
  EXPECT_EQ(wind_kind(0), 31);
  EXPECT_EQ(wind_kind(3), 34);
  EXPECT_EQ(wind_kind(4), -1);  // not the white dragon
  EXPECT_EQ(wind_kind(-1), -1);
}

TEST(MahjongTileTest, CountingTakesTilesInHandAndStopsAtTheFirstNonTile) {
  HandEval eval = test::make_hand("11m", "", {{kPon, "555z"}});
  // Slots 0–2 hold the pon and slots 3–4 the two 1m, which leaves slot 5 onward free for
  // hand-written tiles.
  eval.hand[5] = 120;
  eval.hand[6] = 600;  // ends the count: the tile after it is not counted
  eval.hand[7] = 130;
  TileCounts c = hand_count(eval.hand, eval.call_flags);
  EXPECT_EQ(c.n[1], 2);
  EXPECT_EQ(c.n[35], 0) << "called tiles are not counted";
  EXPECT_EQ(c.n[12], 1);
  EXPECT_EQ(c.n[13], 0);

  // A called slot holding no tile does not end the count; only uncalled slots do.
  eval.hand[0] = -1;
  c = hand_count(eval.hand, eval.call_flags);
  EXPECT_EQ(c.n[1], 2);
  // Slot 3 is not called, so a non-tile there ends the count before either 1m is reached.
  eval.hand[3] = 4000;
  c = hand_count(eval.hand, eval.call_flags);
  EXPECT_EQ(c.n[1], 0);
}

TEST(MahjongTileTest, CountingCanLeaveOutTheWinningSlot) {
  const HandEval eval = test::make_hand("123456789m1112p", "2p");
  EXPECT_EQ(hand_count(eval.hand, eval.call_flags).n[12], 2);
  // Passing kWinSlot leaves out that slot only: the drawn 2p drops the count of 2p from two to
  // one.
  EXPECT_EQ(hand_count(eval.hand, eval.call_flags, kWinSlot).n[12], 1);
}

}  // namespace
}  // namespace vostel
