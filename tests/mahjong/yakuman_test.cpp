// Yakuman: each case is built for one limit hand; when one is found the ordinary yaku are not
// looked at, so the lines hold the yakuman only.
#include <gtest/gtest.h>

#include <vector>

#include "mahjong/hand_builder.h"
#include "mahjong/hand_eval.h"

namespace vostel {
namespace {

using test::in;
using test::make_hand;
using test::NamedHan;

struct YakumanCase {
  const char* name;
  HandEval hand;
  std::vector<NamedHan> lines;
};

template <size_t N>
void expect_lines(const YakumanCase (&cases)[N]) {
  // Only the lines are compared here. The score is checked only in the last test.
  for (const YakumanCase& c : cases) {
    HandEval eval = c.hand;
    hand_evaluate(eval, MahjongRules{});
    EXPECT_EQ(test::lines_of(eval), c.lines) << c.name;
  }
}

// The same hand as in the yaku tests, with no yaku of its own, so any first-turn line stands
// alone.
HandEval plain() { return make_hand("123m456p789s12s99s", "3s"); }

TEST(MahjongYakumanTest, FirstTurn) {
  // own_wind 0 marks the dealer. A dealer's first-turn self-draw gives 天和, a non-dealer's gives 地和
  // on a self-draw and 人和 on a discard, and a dealer winning on a discard gets nothing. A second
  // yakuman, such as thirteen orphans, is listed beside the first-turn line.
  const YakumanCase cases[] = {
      {"dealer's self-draw",
       in({.self_draw = 1, .own_wind = 0, .first_turn = 1}, plain()),
       {{"天和", 100}}},
      {"non-dealer's self-draw", in({.self_draw = 1, .first_turn = 1}, plain()), {{"地和", 100}}},
      {"non-dealer on a discard", in({.first_turn = 1}, plain()), {{"人和", 100}}},
      {"dealer on a discard", in({.own_wind = 0, .first_turn = 1}, plain()), {}},
      // Seven pairs gets the first-turn check like every other hand.
      {"seven pairs",
       in({.self_draw = 1, .first_turn = 1}, make_hand("1122m3344p5566s7z", "7z")),
       {{"地和", 100}}},
      {"thirteen orphans",
       in({.self_draw = 1, .first_turn = 1}, make_hand("19m19p19s1234567z", "1z")),
       {{"地和", 100}, {"国士無双", 100}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakumanTest, LimitHands) {
  using test::Call;
  // The single-wait four concealed triplets and big four winds are listed at 200, and the other
  // limit hands at 100 each. Two yakuman in one hand both appear, in table order.
  const YakumanCase cases[] = {
      {"all honours",
       make_hand("333z555z7z", "7z", {{kPon, "111z"}, {kPon, "222z"}}),
       {{"字一色", 100}}},
      {"all honours in pairs", make_hand("1122334455667z", "7z"), {{"字一色", 100}}},
      {"big three dragons", make_hand("666z777z123m9s", "9s", {{kPon, "555z"}}), {{"大三元", 100}}},
      {"four concealed triplets, single wait",
       make_hand("111m333p555s777m9s", "9s"),
       {{"四暗刻単騎", 200}}},
      {"four concealed triplets, self-draw",
       in({.self_draw = 1}, make_hand("111m333p555s77m99s", "9s")),
       {{"四暗刻", 100}}},
      {"closed kans are concealed",
       make_hand("333p555s777m9s", "9s", {{kClosedKan, "1111m"}}),
       {{"四暗刻単騎", 200}}},
      {"four climbing triplets",
       make_hand("222m333m444m9s", "9s", {{kPon, "555m"}}),
       {{"四連刻", 100}}},
      {"four kans",
       make_hand(
           "5z", "5z",
           {{kClosedKan, "1111m"}, {kOpenKan, "2222p"}, {kOpenKan, "3333s"}, {kOpenKan, "4444m"}}),
       {{"四槓子", 100}}},
      {"big four winds",
       make_hand("444z5m", "5m", {{kPon, "111z"}, {kPon, "222z"}, {kPon, "333z"}}),
       {{"大四喜", 200}}},
      {"little four winds",
       make_hand("123m4z", "4z", {{kPon, "111z"}, {kPon, "222z"}, {kPon, "333z"}}),
       {{"小四喜", 100}}},
      {"all terminals",
       make_hand("111s999s1p", "1p", {{kPon, "111m"}, {kPon, "999p"}}),
       {{"清老頭", 100}}},
      {"all green", make_hand("223344s666s888s6z", "6z"), {{"緑一色", 100}}},
      // Three readings; the big wheel's yakuman outscores the flush of the other two.
      {"big wheel", make_hand("2233445566778p", "8p"), {{"大車輪", 100}}},
      {"nine gates", make_hand("1112345678999m", "5m"), {{"九連宝燈", 100}}},
      {"million stones",
       make_hand("666m789m7m", "7m", {{kPon, "999m"}, {kPon, "888m"}}),
       {{"百万石", 100}}},
      {"million stones, the kan's fourth tile counts",
       make_hand("777m456m5m", "5m", {{kOpenKan, "9999m"}, {kPon, "888m"}}),
       {{"百万石", 100}}},
      {"thirteen orphans", make_hand("19m19p19s1234567z", "9p"), {{"国士無双", 100}}},
      {"two at once",
       make_hand("777z111z2z", "2z", {{kPon, "555z"}, {kPon, "666z"}}),
       {{"字一色", 100}, {"大三元", 100}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakumanTest, NearMisses) {
  // In ninety-seven stones, the 777m, 456m, the 5m pair, the 999m pon and the 888m pon add to 21 +
  // 15 + 10 + 27 + 24 = 97. The kan case above adds a fourth 9 for 106, and the first million
  // stones case reaches 107.
  const YakumanCase cases[] = {
      // The triplet completed by the discard is no concealed triplet.
      {"four triplets, shanpon on a discard",
       make_hand("111m333p555s77m99s", "9s"),
       {{"三暗刻", 2}, {"対々和", 2}}},
      {"ninety-seven stones",
       make_hand("777m456m5m", "5m", {{kPon, "999m"}, {kPon, "888m"}}),
       {{"清一色", 5}, {"三連刻", 2}}},
      // A closed kan keeps the hand concealed, but nine gates wants all fourteen tiles in hand.
      {"nine gates with a closed kan",
       make_hand("2345678999m", "5m", {{kClosedKan, "1111m"}}),
       {{"清一色", 6}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakumanTest, TwoYakumanAreTwoHundredHan) {
  // Two yakuman give 200 han. As a non-dealer the total of 640 is 320 + 160 + 160. As dealer, with
  // own_wind 0, all three shares are 320, which makes 960.
  HandEval eval = make_hand("777z111z2z", "2z", {{kPon, "555z"}, {kPon, "666z"}});
  EXPECT_EQ(hand_evaluate(eval, MahjongRules{}), 640);
  EXPECT_EQ(eval.han, 200);
  EXPECT_EQ(eval.dealer_share, 320);
  EXPECT_EQ(eval.non_dealer_share, 160);
  eval.own_wind = 0;
  EXPECT_EQ(hand_evaluate(eval, MahjongRules{}), 960);
  EXPECT_EQ(eval.dealer_share, 320);
  EXPECT_EQ(eval.non_dealer_share, 320);
}

}  // namespace
}  // namespace vostel
