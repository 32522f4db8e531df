// Whole evaluations: the edge cases of the rules, the results the engine used to get wrong, and
// properties that every winning hand must keep.
#include "mahjong/hand_eval.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mahjong/hand_builder.h"
#include "mahjong/random_hands.h"
#include "mahjong/score.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

using test::in;
using test::make_hand;
using test::NamedHan;

int32_t evaluate(HandEval& eval, const MahjongRules& rules = {}) {
  return hand_evaluate(eval, rules);
}

TEST(MahjongEvaluateTest, DoraAloneIsNoWin) {
  HandEval eval = in({.dora = {10, 280}}, make_hand("123m456p789s12s99s", "3s"));
  EXPECT_EQ(evaluate(eval), 0);
  EXPECT_EQ(eval.fu, 0);
  EXPECT_EQ(eval.han, 0);
  EXPECT_TRUE(test::lines_of(eval).empty());
}

TEST(MahjongEvaluateTest, IncompleteHandsScoreNothingAndClearAnEarlierResult) {
  HandEval eval = make_hand("123m456p789s23s55m", "4s");
  ASSERT_EQ(evaluate(eval), 10);
  eval.hand[kWinSlot] = 90;
  EXPECT_EQ(evaluate(eval), 0);
  EXPECT_EQ(eval.ron_points, 0);
  EXPECT_EQ(eval.dealer_share, 0);
  EXPECT_EQ(eval.fu, 0);
  EXPECT_TRUE(test::lines_of(eval).empty());
}

// An open hand at 20 fu with a single han of yaku is scored at 30 fu; with two it stays at 20.
TEST(MahjongEvaluateTest, TwentyFuRule) {
  HandEval one = make_hand("345p678s56s55m", "4s", {{kChi, "234m"}});
  EXPECT_EQ(evaluate(one), 10);
  EXPECT_EQ(test::lines_of(one), (std::vector<NamedHan>{{"タンヤオ", 1}}));
  EXPECT_EQ(one.fu, 30);

  HandEval two = make_hand("234p234s56s55m", "4s", {{kChi, "234m"}});
  EXPECT_EQ(evaluate(two), 13);
  EXPECT_EQ(test::lines_of(two), (std::vector<NamedHan>{{"三色同順", 1}, {"タンヤオ", 1}}));
  EXPECT_EQ(two.fu, 20);

  // Dora do not count towards the yaku han.
  HandEval with_dora = in({.dora = {20}}, one);
  evaluate(with_dora);
  EXPECT_EQ(with_dora.han, 2);
  EXPECT_EQ(with_dora.fu, 30);
}

TEST(MahjongEvaluateTest, PinfuSelfDrawByANonDealer) {
  HandEval eval = in({.self_draw = 1}, make_hand("123m456p789s23s55m", "4s"));
  EXPECT_EQ(evaluate(eval), 13);
  EXPECT_EQ(eval.fu, 20);
  EXPECT_EQ(eval.han, 2);
  EXPECT_EQ(eval.dealer_share, 7);
  EXPECT_EQ(eval.non_dealer_share, 4);
}

// Ten yaku: the seven first keep their lines, the eighth line folds the rest together, and the
// lines add up to the hand's han. The outside-hand line that the terminals-and-honours yaku
// replaces takes its han with it.
TEST(MahjongEvaluateTest, NineOrMoreYakuFoldIntoTheEighthLine) {
  const HandEval hand = make_hand("111m999m555z66z77z", "6z");
  HandEval eval = in({.riichi = 1, .ippatsu = 1, .last_tile = 1}, hand);
  EXPECT_EQ(evaluate(eval), 320);
  EXPECT_EQ(test::lines_of(eval), (std::vector<NamedHan>{{"立直", 1},
                                                         {"一発", 1},
                                                         {"小三元", 2},
                                                         {"混一色", 3},
                                                         {"三暗刻", 2},
                                                         {"対々和", 2},
                                                         {"混老頭", 2},
                                                         {"その他", 3}}));
  EXPECT_EQ(eval.han, 16);

  HandEval eight = in({.riichi = 1}, hand);
  evaluate(eight);
  EXPECT_EQ(test::lines_of(eight), (std::vector<NamedHan>{{"立直", 1},
                                                          {"小三元", 2},
                                                          {"混一色", 3},
                                                          {"三暗刻", 2},
                                                          {"対々和", 2},
                                                          {"混老頭", 2},
                                                          {"白", 1},
                                                          {"発", 1}}));
  EXPECT_EQ(eight.han, 14);
}

// The first reading (pair of 2s: 234 and a triplet of 5s completed by the discard) has no yaku;
// the second (pair of 5s) has three concealed triplets and is the result.
TEST(MahjongEvaluateTest, AReadingWithoutYakuIsPassedOver) {
  HandEval eval = make_hand("2223455m777999s", "5m");
  EXPECT_EQ(evaluate(eval), 32);
  EXPECT_EQ(test::lines_of(eval), (std::vector<NamedHan>{{"三暗刻", 2}}));
  EXPECT_EQ(eval.fu, 50);
}

// Both readings are mangan: 5 han (pair of 6s, twin runs) against 4 han (pair of 9s).
TEST(MahjongEvaluateTest, OnEqualPointsTheReadingWithMoreHanWins) {
  HandEval eval = in({.self_draw = 1, .own_wind = 3}, make_hand("6666778999m333z", "8m"));
  EXPECT_EQ(evaluate(eval), 80);
  EXPECT_EQ(eval.han, 5);
  EXPECT_EQ(test::lines_of(eval),
            (std::vector<NamedHan>{{"混一色", 3}, {"一盃口", 1}, {"自摸", 1}}));
}

// The 5-circles completes the shanpon 55p/99s; the called run 4-5-6 holds a 5-circles but could
// not have taken the discard, so the triplet of 5s is completed by the discard and the hand has
// two concealed triplets, not three.
TEST(MahjongEvaluateTest, ACalledRunDoesNotKeepATripletConcealed) {
  HandEval eval = make_hand("55p111m777z99s", "5p", {{kChi, "456p"}});
  EXPECT_EQ(evaluate(eval), 13);
  EXPECT_EQ(test::lines_of(eval), (std::vector<NamedHan>{{"中", 1}}));
  EXPECT_EQ(eval.fu, 40);
}

TEST(MahjongEvaluateTest, ResultsAgreeWithTheirOwnLinesAndPoints) {
  std::mt19937 rng(11);
  const MahjongRules rule_sets[] = {{}, {.rule_switch = 1, .akau = 1}, {.players = 2}};
  int wins = 0;
  for (int i = 0; i < 4000; ++i) {
    HandEval eval = test::random_complete_hand(rng, i % 2 == 0);
    eval.self_draw = static_cast<int32_t>(rng() % 2);
    eval.riichi = static_cast<int32_t>(rng() % 3);
    eval.own_wind = static_cast<int32_t>(rng() % 4);
    eval.round_wind = static_cast<int32_t>(rng() % 2);
    eval.dora_indicators[0] = static_cast<int32_t>(10 + rng() % 370);
    const MahjongRules& rules = rule_sets[i % 3];
    const int32_t points = hand_evaluate(eval, rules);
    if (points == 0) {
      EXPECT_TRUE(test::lines_of(eval).empty()) << i;
      continue;
    }
    ++wins;
    int32_t han = 0;
    for (const NamedHan& line : test::lines_of(eval)) han += line.han;
    EXPECT_EQ(han, eval.han) << i;
    const Payment p = hand_points(eval.fu, eval.han, eval.own_wind == 0);
    EXPECT_EQ(points, p.ron) << i;
    EXPECT_EQ(eval.dealer_share, p.dealer_share) << i;
    EXPECT_EQ(eval.non_dealer_share, p.non_dealer_share) << i;
    EXPECT_TRUE(eval.fu == 25 || (eval.fu >= 20 && eval.fu % 10 == 0)) << i << ": " << eval.fu;
  }
  EXPECT_GT(wins, 1000);
}

// Damaged hands (codes of unused kinds, empty slots, stray call flags) never read past the hand
// and never score a hand that is not complete.
TEST(MahjongEvaluateTest, DamagedHandsAreSafe) {
  std::mt19937 rng(12);
  for (int i = 0; i < 5000; ++i) {
    HandEval eval = test::random_complete_hand(rng, i % 2 == 0);
    test::disturb_hand(rng, eval, true);
    if (i % 3 == 0) eval.call_flags[rng() % kHandSlots] = static_cast<int32_t>(rng() % 8) - 2;
    if (i % 5 == 0) eval.hand[rng() % kHandSlots] = static_cast<int32_t>(rng() % 1000) - 100;
    eval.own_wind = static_cast<int32_t>(rng() % 9) - 2;
    eval.round_wind = static_cast<int32_t>(rng() % 9) - 2;
    const int32_t points = hand_evaluate(eval, MahjongRules{});
    if (hand_is_complete(eval.hand, eval.call_flags) == kNotComplete) {
      EXPECT_EQ(points, 0) << i;
    }
    EXPECT_GE(points, 0) << i;
    EXPECT_LE(hand_waits(eval), kMaxWaits) << i;
  }
}

}  // namespace
}  // namespace vostel
