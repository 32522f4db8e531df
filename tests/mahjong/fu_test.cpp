#include "mahjong/fu.h"

#include <gtest/gtest.h>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

using test::make_hand;

struct FuCase {
  const char* name;
  HandEval hand;
  int32_t fu;  // before rounding
};

HandEval with(HandEval eval, int32_t self_draw, int32_t own_wind = 1, int32_t round_wind = 0) {
  eval.self_draw = self_draw;
  eval.own_wind = own_wind;
  eval.round_wind = round_wind;
  return eval;
}

HandDecomposition first_reading(const HandEval& eval) {
  Readings r = hand_decompose(eval.hand, eval.call_flags);
  EXPECT_GE(r.count, 1);
  hand_fu(r.items[0], eval);
  return r.items[0];
}

template <size_t N>
void expect_fu(const FuCase (&cases)[N]) {
  for (const FuCase& c : cases) EXPECT_EQ(first_reading(c.hand).total_fu, c.fu) << c.name;
}

TEST(MahjongFuTest, BaseFuByHowTheHandWon) {
  const HandEval open = make_hand("456p789s23s55m", "4s", {{kChi, "123m"}});
  const HandEval closed = make_hand("123m456p789s23s55m", "4s");
  const FuCase cases[] = {
      {"open, discard", with(open, 0), 20},
      {"open, self-draw", with(open, 1), 22},
      {"concealed, discard", with(closed, 0), 30},
      {"concealed, self-draw", with(closed, 1), 22},
      {"closed kan stays concealed", make_hand("456p789s23s55m", "4s", {{kClosedKan, "2222m"}}),
       30 + 16},
      {"seven pairs", make_hand("1122m3344p5566s7z", "7z"), 25},
      {"seven pairs, self-draw", with(make_hand("1122m3344p5566s7z", "7z"), 1), 25},
      {"thirteen orphans", make_hand("19m19p19s1234567z", "1z"), 30},
  };
  expect_fu(cases);
}

TEST(MahjongFuTest, PairOfAWindOrDragon) {
  const auto pair = [](const char* tile, int32_t own, int32_t round) {
    return with(make_hand(("123m456p789s23s" + std::string(tile) + tile).c_str(), "4s"), 0, own,
                round);
  };
  const FuCase cases[] = {
      {"own wind", pair("2z", 1, 0), 32},
      {"round wind", pair("1z", 1, 0), 32},
      {"double wind counts once", pair("1z", 0, 0), 32},
      {"double South", pair("2z", 1, 1), 32},
      {"other wind", pair("4z", 1, 0), 30},
      {"dragon", pair("6z", 1, 0), 32},
      {"simple", pair("5m", 1, 0), 30},
  };
  expect_fu(cases);
  EXPECT_EQ(first_reading(pair("1z", 0, 0)).pair_fu, 2);
  EXPECT_EQ(first_reading(pair("7z", 1, 0)).pair_fu, 2);
}

TEST(MahjongFuTest, WaitShapes) {
  const FuCase cases[] = {
      {"two sides", make_hand("456p789s234s23m55m", "1m"), 30},
      {"two sides, high end", make_hand("456p789s234s23m55m", "4m"), 30},
      {"edge 3", make_hand("456p789s234s12m55m", "3m"), 32},
      {"edge 7", make_hand("456p789s234s89m55m", "7m"), 32},
      {"closed", make_hand("456p789s234s13m55m", "2m"), 32},
      {"single", make_hand("123m456p789s234s5m", "5m"), 32},
      // The shanpon variant: +2 for the wait, and the triplet counts as completed by the discard.
      {"shanpon, discard", make_hand("123m456p789s55m22s", "2s"), 30 + 2 + 2},
      {"shanpon, self-draw", with(make_hand("123m456p789s55m22s", "2s"), 1), 22 + 2 + 4},
      {"shanpon of terminals, discard", make_hand("123m456p789m55m11s", "1s"), 30 + 2 + 4},
      // The winning tile may also have completed the run 7-8-9: the triplet stays concealed.
      {"shanpon beside a run", make_hand("123m456p789s55m77s", "7s"), 30 + 2 + 4},
  };
  expect_fu(cases);
}

TEST(MahjongFuTest, TripletsAndKans) {
  // Self-draws with a two-sided wait: 22 plus the set.
  const auto hand = [](const char* rest, test::Call call) {
    return with(make_hand((std::string(rest) + "456p23s55m").c_str(), "4s", {call}), 1);
  };
  const auto in_hand = [](const char* triplet) {
    return with(make_hand((std::string(triplet) + "789s456p23s55m").c_str(), "4s"), 1);
  };
  const FuCase cases[] = {
      {"concealed simple", in_hand("222m"), 26},
      {"concealed terminal", in_hand("111m"), 30},
      {"concealed honour", in_hand("111z"), 30},
      {"pon, simple", hand("789s", {kPon, "222m"}), 24},
      {"pon, terminal", hand("789s", {kPon, "999m"}), 26},
      {"open kan, simple", hand("789s", {kOpenKan, "2222m"}), 30},
      {"open kan, honour", hand("789s", {kOpenKan, "5555z"}), 38},
      {"closed kan, simple", hand("789s", {kClosedKan, "2222m"}), 38},
      {"closed kan, honour", hand("789s", {kClosedKan, "5555z"}), 54},
  };
  expect_fu(cases);
}

// A called run or triplet was complete before the winning tile came, so it never makes the wait.
TEST(MahjongFuTest, CalledSetsNeverMakeTheWait) {
  const FuCase cases[] = {
      // 5-circles, the middle of the called 4-5-6, completes 5-6-7 on two sides.
      {"called run", make_hand("123m789s33s67p", "5p", {{kChi, "456p"}}), 20},
      {"called triplet", make_hand("123m789s33s67p", "5p", {{kPon, "555p"}}), 22},
      {"called triplet, self-draw", with(make_hand("123m789s33s67p", "5p", {{kPon, "555p"}}), 1),
       24},
  };
  expect_fu(cases);
}

// A triplet of the winning kind, won on a discard, was completed by that discard unless a
// concealed run could have taken the tile; a called run cannot.
TEST(MahjongFuTest, TripletCompletedByTheDiscardDespiteACalledRun) {
  const HandDecomposition d = first_reading(make_hand("55p111m999s77z", "5p", {{kChi, "456p"}}));
  ASSERT_EQ(d.set_kind[2], 15);
  EXPECT_EQ(d.open_mark[2], kDiscardTripletMark);
  EXPECT_EQ(d.set_fu[2], 2);
  EXPECT_EQ(d.total_fu, 20 + 2 + 2 + 8 + 2 + 8);

  // A concealed run holding the winning kind could have taken it: the triplet stays concealed.
  const HandDecomposition kept = first_reading(make_hand("456p55p111m77z", "5p", {{kPon, "999s"}}));
  ASSERT_EQ(kept.set_kind[2], 14);
  ASSERT_EQ(kept.set_kind[3], 15);
  EXPECT_EQ(kept.open_mark[3], kConcealedMark);
  EXPECT_EQ(kept.set_fu[3], 4);
}

TEST(MahjongFuTest, RoundingKeepsTwentyFive) {
  const struct {
    int32_t fu, rounded;
  } cases[] = {{20, 20}, {22, 30}, {25, 25}, {30, 30}, {32, 40}, {40, 40}, {-1, 0}, {108, 110}};
  for (const auto& c : cases) EXPECT_EQ(round_fu(c.fu), c.rounded) << c.fu;
}

}  // namespace
}  // namespace vostel
