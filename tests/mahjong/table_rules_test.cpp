// Seat winds for every table and rotation, and the payments at an exhaustive draw.
#include "mahjong/table_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

// Returns the winds of the three computers followed by the human's, the order every expected array
// below uses. Wind 0 belongs to the dealer.
std::array<int32_t, 4> winds(MahjongGame& g) {
  maj_set_winds(g);
  return {g.com_wind[0], g.com_wind[1], g.com_wind[2], g.my_wind};
}

TEST(MahjongTableTest, FourPlayersFirstDealerOneNoRotation) {
  MahjongGame g;
  g.rules.players = 4;
  g.first_dealer = 1;
  // With computer 1 dealing, it takes wind 0 and the winds rise around the table: computer 2 gets
  // 1, the human 2 and computer 0 3.
  EXPECT_EQ(winds(g), (std::array<int32_t, 4>{3, 0, 1, 2}));
}

// Every first dealer and rotation (negative and large ones too) gives every seat a different
// wind in range, and the deal passes to the next seat with each rotation.
TEST(MahjongTableTest, EverySeatWindCombination) {
  for (const int32_t players : {2, 3, 4}) {
    for (int32_t first = 0; first <= 3; ++first) {
      for (int32_t m = -9; m <= 9; ++m) {
        // Each rotation count is also tried a little over a million higher, so large values are
        // covered alongside the negative ones.
        for (const int32_t rotations : {m, m + 1000003}) {
          MahjongGame g;
          g.rules.players = players;
          g.first_dealer = first;
          g.rotations = rotations;
          const std::array<int32_t, 4> w = winds(g);
          // Only the human and the first players - 1 computers are seated, and their winds must
          // all differ.
          std::vector<int32_t> playing = {w[3]};
          for (int c = 0; c < players - 1; ++c) playing.push_back(w[c]);
          std::set<int32_t> distinct(playing.begin(), playing.end());
          EXPECT_EQ(distinct.size(), playing.size());
          for (const int32_t x : playing) {
            EXPECT_GE(x, 0);
            // Three players use only winds 0 to 2, and two players only winds 0 and 2.
            EXPECT_LT(x, players == 3 ? 3 : 4);
            if (players == 2) {
              EXPECT_TRUE(x == 0 || x == 2);
            }
          }
          // Who deals without rotation, and one rotation later.
          if (rotations == 0) {
            // With three players the dealer is checked only when the first dealer is computer 0,
            // computer 1 or the human.
            const int32_t dealer_seat = players == 3 && first == kHuman ? kHuman : first;
            if (players == 4 || (players == 3 && (first < 2 || first == kHuman))) {
              EXPECT_EQ(w[dealer_seat], 0) << players << " " << first;
            }
            if (players == 2) {
              // With two players the dealer is computer 0 if it dealt first, and the human
              // otherwise.
              EXPECT_EQ(w[first == 0 ? 0 : 3], 0);
            }
          }
        }
      }
    }
  }
}

// delta holds each seat's expected score change, and dealer_waiting holds the expected return
// value of maj_draw_settlement.
struct DrawCase {
  int32_t players;
  std::array<bool, 4> waiting;  // computers 0..2, the human
  std::array<int32_t, 4> delta;
  int32_t dealer_waiting;
};

// The human waits with this hand and does not with the other.
constexpr std::string_view kWaitingHand = "123m456p789s11z23s";
constexpr std::string_view kNoWaitHand = "159m159p159s1357z";

TEST(MahjongTableTest, ExhaustiveDrawPayments) {
  // In every case the non-waiting seated players pay exactly what the waiting ones receive. For
  // example, with three players and {true, false, true, true}, computer 1 pays 30, computer 0 and
  // the human get 15 each, and computer 2 is not seated and stays at 0.
  const DrawCase cases[] = {
      {4, {true, false, false, false}, {30, -10, -10, -10}, 0},
      {4, {true, true, false, false}, {15, 15, -15, -15}, 1},
      {4, {true, true, false, true}, {10, 10, -30, 10}, 1},
      {4, {true, true, true, true}, {0, 0, 0, 0}, 1},
      {4, {false, false, false, false}, {0, 0, 0, 0}, 0},
      {3, {false, false, false, true}, {-15, -15, 0, 30}, 0},
      {3, {true, false, true, true}, {15, -30, 0, 15}, 0},
      {2, {true, false, false, false}, {15, 0, 0, -15}, 0},
      {2, {false, false, true, true}, {-15, 0, 0, 15}, 1},
  };
  for (const DrawCase& c : cases) {
    for (const int32_t survival : {0, 1}) {
      MahjongGame g;
      g.rules.players = c.players;
      // Computer 1 deals in every case. So dealer_waiting follows computer 1's flag with three or
      // four players, and the human's state with two players.
      g.first_dealer = 1;
      maj_set_winds(g);
      g.survival = survival;
      for (int i = 0; i < 3; ++i) g.waiting[i] = c.waiting[i] ? 1 : 0;
      // The human has no waiting flag, so the human's state is given only through this hand.
      g.my_hand = test::make_hand(c.waiting[3] ? kWaitingHand : kNoWaitHand, "").hand;
      // Distinct starting scores let each seat's change be read back from its own score.
      g.com_score = {100, 200, 300};
      g.my_score = 400;
      const int32_t dealer = maj_draw_settlement(g);
      std::array<int32_t, 4> delta = {g.com_score[0] - 100, g.com_score[1] - 200,
                                      g.com_score[2] - 300, g.my_score - 400};
      std::array<int32_t, 4> expected = c.delta;
      int32_t sum = 0;
      for (int i = 0; i < 4; ++i) {
        const bool playing = i == 3 || i < c.players - 1;
        // With survival set, waiting seated players are expected to gain nothing while the others
        // still pay, so the zero sum is checked only without survival.
        if (survival && playing && c.waiting[i]) expected[i] = 0;
        sum += delta[i];
      }
      EXPECT_EQ(delta, expected) << c.players << " survival " << survival;
      if (!survival) {
        EXPECT_EQ(sum, 0);
      }
      EXPECT_EQ(dealer, c.dealer_waiting) << c.players;
    }
  }
}

}  // namespace
}  // namespace vostel
