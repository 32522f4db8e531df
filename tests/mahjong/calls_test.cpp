// Calls on a player's hand as the scripts make them: pon, chi and kan, and the human's questions
// whether riichi or a kan is possible.
#include "mahjong/calls.h"

#include <gtest/gtest.h>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

using test::make_hand;

// The human holding the hand, four players, the discard from computer 1.
MahjongGame with_hand(const HandEval& h) {
  MahjongGame g;
  g.rules.players = 4;
  g.my_hand = h.hand;
  g.my_calls = h.call_flags;
  g.last_discarder = 1;
  return g;
}

std::vector<int> kinds(const HandSlots& hand) {
  std::vector<int> out;
  for (const int32_t t : hand) out.push_back(t == kEmptySlot ? 0 : t / 10);
  return out;
}

TEST(MahjongCallsTest, PonFormsTheGroupAfterTheCalledOnes) {
  MahjongGame g = with_hand(make_hand("55z129m456p78s", "", {{kChi, "234s"}}));
  ASSERT_EQ(maj_pon(g, kHuman, 352), 1);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(g.my_calls[i], kPon);
  EXPECT_EQ(kinds(g.my_hand),
            (std::vector<int>{22, 23, 24, 35, 35, 35, 1, 2, 9, 14, 15, 16, 27, 28}));
  // From computer 1 of four players: the middle tile.
  EXPECT_EQ(g.my_claimed[4], 1);
  EXPECT_EQ(g.my_claimed[3] + g.my_claimed[5], 0);
}

TEST(MahjongCallsTest, CallsTheHandCannotMakeChangeNothing) {
  const HandEval h = make_hand("5z1289m456p78s", "", {{kChi, "234s"}});
  MahjongGame g = with_hand(h);
  EXPECT_EQ(maj_pon(g, kHuman, 352), 0);     // one White only
  EXPECT_EQ(maj_chi(g, kHuman, 30, 3), 0);   // 3m-4m-5m: no 4m
  EXPECT_EQ(maj_chi(g, kHuman, 30, 27), 0);  // not a run the tile belongs to
  EXPECT_EQ(maj_chi(g, kHuman, 30, 7), 0);
  EXPECT_EQ(maj_chi(g, kHuman, 30, 35), 0);  // no run of honours
  EXPECT_EQ(maj_kan(g, kHuman, 140), 0);     // one 4p only
  EXPECT_EQ(maj_kan(g, kHuman, 600), 0);
  EXPECT_EQ(g.my_hand, h.hand);
  EXPECT_EQ(g.my_calls, h.call_flags);
  EXPECT_EQ(g.kan_count, 0);
  EXPECT_EQ(g.after_kan, 0);
  // Four groups: no fifth.
  MahjongGame full = with_hand(
      make_hand("5z", "", {{kChi, "234s"}, {kPon, "111z"}, {kChi, "123m"}, {kPon, "222z"}}));
  EXPECT_EQ(maj_pon(full, kHuman, 352), 0);
  full.my_hand[13] = 353;
  EXPECT_EQ(maj_kan(full, kHuman, 353), 0);
}

TEST(MahjongCallsTest, ChiMarksTheClaimedTile) {
  MahjongGame g = with_hand(make_hand("249m456p789s11z55s", ""));
  ASSERT_EQ(maj_chi(g, kHuman, 30, 2), 1);
  EXPECT_EQ(kinds(g.my_hand),
            (std::vector<int>{2, 3, 4, 9, 14, 15, 16, 25, 25, 27, 28, 29, 31, 31}));
  EXPECT_EQ((std::array<int32_t, 3>{g.my_calls[0], g.my_calls[1], g.my_calls[2]}),
            (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(g.my_claimed[1], 1);
  EXPECT_EQ(g.my_hand[1], 30);
}

// An added kan turns the pon's slots into the kan in place; the fourth tile leaves the hand.
TEST(MahjongCallsTest, AddedKanStaysInPlace) {
  MahjongGame g = with_hand(make_hand("123m456p1z", "5z", {{kChi, "234s"}, {kPon, "555z"}}));
  g.kan_count = 1;
  EXPECT_EQ(maj_kan(g, kHuman, 353), 0);
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(g.my_calls[i], kOpenKan);
    EXPECT_EQ(g.my_hand[i], 350 + i - 3);
  }
  EXPECT_EQ(kinds(g.my_hand),
            (std::vector<int>{22, 23, 24, 35, 35, 35, 1, 2, 3, 14, 15, 16, 31, 0}));
  EXPECT_EQ(g.after_kan, 1);
  EXPECT_EQ(g.kan_count, 2);
}

// A closed kan moves to the first free group position and the rest of the hand moves back.
TEST(MahjongCallsTest, ClosedKanTakesTheNextGroupPosition) {
  MahjongGame g = with_hand(make_hand("1m777z456p8s11z", "7z", {{kChi, "234s"}}));
  EXPECT_EQ(maj_kan(g, kHuman, 370), 1);
  EXPECT_EQ(kinds(g.my_hand),
            (std::vector<int>{22, 23, 24, 37, 37, 37, 1, 14, 15, 16, 28, 31, 31, 0}));
  EXPECT_EQ(g.my_hand[13], kEmptySlot) << "the replacement tile comes next";
  for (int i = 3; i < 6; ++i) EXPECT_EQ(g.my_calls[i], kClosedKan);
  EXPECT_EQ(g.my_claimed[3] + g.my_claimed[4] + g.my_claimed[5], 0);
}

TEST(MahjongCallsTest, OpenKanOnADiscardMarksTheDiscarder) {
  MahjongGame g = with_hand(make_hand("1m777z456p789s11z2s", ""));
  g.last_discarder = 0;
  EXPECT_EQ(maj_kan(g, kHuman, 373), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.my_calls[i], kOpenKan);
  EXPECT_EQ(g.my_claimed[2], 1);  // from computer 0: group start + 2
}

TEST(MahjongCallsTest, FourthKanOfOnePlayerEndsTheCount) {
  MahjongGame g = with_hand(
      make_hand("111m", "1m", {{kClosedKan, "1111z"}, {kClosedKan, "2222z"}, {kOpenKan, "3333z"}}));
  g.kan_count = 3;
  EXPECT_EQ(maj_kan(g, kHuman, 13), 1);
  EXPECT_EQ(g.kan_count, -1);
  EXPECT_EQ(maj_can_kan(g, 1), 0);
  // Three kans by different players and a fourth: 4.
  MahjongGame other = with_hand(make_hand("111m2345p", "1m"));
  other.kan_count = 3;
  EXPECT_EQ(maj_kan(other, kHuman, 13), 1);
  EXPECT_EQ(other.kan_count, 4);
}

TEST(MahjongCallsTest, KanQuestions) {
  // Not after the last tile, not after a player's fourth kan.
  MahjongGame g = with_hand(make_hand("111m456p789s11z23s", "1m"));
  EXPECT_EQ(maj_can_kan(g, 0), 1);
  g.last_tile = 1;
  EXPECT_EQ(maj_can_kan(g, 0), 0);
  EXPECT_EQ(maj_can_kan(g, 1), 0);
  g.last_tile = 0;
  g.kan_count = -1;
  EXPECT_EQ(maj_can_kan(g, 1), 0);
  // Any kind: four of one kind anywhere in hand.
  MahjongGame any = with_hand(make_hand("1111m56p789s11z23s", "9p"));
  EXPECT_EQ(maj_can_kan(any, 1), 1);
  EXPECT_EQ(maj_can_kan(any, 0), 0);
  // In riichi only when the waits stay: 1112m waits on 2m and 3m, the kan would leave 2m.
  MahjongGame riichi = with_hand(make_hand("1112m456p789s111z", "1m"));
  riichi.my_riichi = 1;
  EXPECT_EQ(maj_can_kan(riichi, 0), 0);
  MahjongGame keeps = with_hand(make_hand("111m456p789s11z23s", "1m"));
  keeps.my_riichi = 1;
  EXPECT_EQ(maj_can_kan(keeps, 0), 1);
}

TEST(MahjongCallsTest, RiichiMarksEveryDiscardThatLeavesAWait) {
  MahjongGame g = with_hand(make_hand("123m456p789s11z23s", "9m"));
  EXPECT_EQ(maj_can_riichi(g), 1);
  EXPECT_EQ(g.riichi_slots[13], 1);
  EXPECT_EQ(g.riichi_slots[0], 0);
  g.my_riichi = 1;
  EXPECT_EQ(maj_can_riichi(g), 0);
  EXPECT_EQ(g.riichi_slots, HandSlots{});
  // An open hand may not.
  MahjongGame open = with_hand(make_hand("456p789s11z23s", "9m", {{kChi, "123m"}}));
  EXPECT_EQ(maj_can_riichi(open), 0);
  EXPECT_EQ(open.riichi_slots[13], 1);
}

}  // namespace
}  // namespace vostel
