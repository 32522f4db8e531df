/*
 * Checks the engine's dora count and its slot classification on hands built by make_hand. The dora
 * cases cover indicator wrap-around, the kan's first slot, red-five rules and where the indicator
 * list ends. The facts test reads class flags and slot counts of an honours hand, a hand of kans
 * and a hand whose winning slot is empty.
 */
#include "mahjong/hand_facts.h"

#include <gtest/gtest.h>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

using test::in;
using test::make_hand;

TEST(MahjongDoraTest, CountsByIndicatorKanAndRedFive) {
  // 123m 456p 789s 12s 99s + 3s; 456p holds the red five 150.
  const HandEval plain = make_hand("123m456p789s12s99s", "3s");
  // The kan fills slots 0 to 2 with only three 3m codes, and its fourth tile is not in the hand.
  const HandEval kan = make_hand("456p789s12s99s", "3s", {{kClosedKan, "3333m"}});
  HandEval slot12_kan = plain;
  slot12_kan.call_flags[12] = kClosedKan;  // slot 12 starts no group: its 9s counts once
  const MahjongRules akau{.rule_switch = 1, .akau = 1};
  // Worked case for "every indicator counts": 20 and 21 are both 2m, so each makes the single 3m a
  // dora (2), and 280 is 8s, which makes the three 9s dora (3), for 5 in all.
  const struct {
    const char* name;
    HandEval hand;
    MahjongRules rules;
    int32_t dora;
  } cases[] = {
      {"none", plain, {}, 0},
      {"next number", in({.dora = {20}}, plain), {}, 1},
      {"nine wraps to one", in({.dora = {90}}, plain), {}, 1},
      {"every indicator counts", in({.dora = {20, 21, 280}}, plain), {}, 5},
      {"North wraps to East", in({.dora = {340}}, make_hand("111z123m456p789s9s", "9s")), {}, 3},
      {"Red wraps to White", in({.dora = {370}}, make_hand("555z123m456p789s9s", "9s")), {}, 3},
      {"the kan's first slot counts twice", in({.dora = {20}}, kan), {}, 4},
      {"slot 12 is no kan group", in({.dora = {280}}, slot12_kan), {}, 3},
      {"red five, options ignored", plain, {.akau = 1}, 0},
      {"red five, akau", plain, akau, 1},
      {"red five, two players", plain, {.players = 2}, 1},
      {"red fives add to indicators", in({.dora = {140}}, plain), akau, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(hand_dora_count(c.hand, c.rules), c.dora) << c.name;
}

TEST(MahjongDoraTest, TheListEndsAtItsTerminatorOrAtTwentyFourIndicators) {
  HandEval eval = make_hand("123m456p789s12s99s", "3s");
  // Assigning a short list zeroes the rest of the array. The 20 after the terminator is not read,
  // so the count is two.
  eval.dora_indicators = {20, 20, kEndOfList, 20};
  EXPECT_EQ(hand_dora_count(eval, MahjongRules{}), 2);
  eval.dora_indicators.fill(20);  // no terminator at all: the array's end ends the list
  EXPECT_EQ(hand_dora_count(eval, MahjongRules{}), kMaxDoraIndicators + 1);
}

TEST(MahjongHandFactsTest, SlotClassesOfAHand) {
  const HandEval honours = make_hand("333z555z7z", "7z", {{kPon, "111z"}, {kPon, "222z"}});
  HandFacts f = hand_facts(honours, MahjongRules{});
  EXPECT_TRUE(f.honours_only);
  EXPECT_TRUE(f.orphans_only);
  EXPECT_FALSE(f.terminals_only);
  // The winds are 111z, 222z and 333z, nine slots. The dragons are 555z plus the 7z in slot 12 and
  // the winning 7z, five slots.
  EXPECT_EQ(f.wind_slots, 9);
  EXPECT_EQ(f.dragon_slots, 5);
  EXPECT_EQ(f.suit_mask, 0);
  EXPECT_FALSE(f.no_calls);

  const HandEval kans =
      make_hand("567m5p", "5p", {{kClosedKan, "2222m"}, {kOpenKan, "3333p"}, {kOpenKan, "4444s"}});
  f = hand_facts(kans, MahjongRules{});
  // Each kan fills three slots, so three kans give nine.
  EXPECT_EQ(f.kan_slots, 9);
  EXPECT_TRUE(f.simples_only);
  EXPECT_EQ(f.suit_mask, 7);
  EXPECT_FALSE(f.has_honours);

  // An empty slot is no tile of any class.
  f = hand_facts(make_hand("2233m4466p5577s8s", ""), MahjongRules{});
  EXPECT_FALSE(f.simples_only);
}

}  // namespace
}  // namespace vostel
