#include "mahjong/score.h"

#include <gtest/gtest.h>

#include "mahjong/hand_eval.h"

namespace vostel {
namespace {

TEST(MahjongScoreTest, PointsByFuAndHan) {
  const struct {
    int32_t fu, han;
    bool dealer;
    int32_t ron, dealer_share, non_dealer_share;
  } cases[] = {
      {30, 1, false, 10, 5, 3},        {30, 1, true, 15, 5, 5},
      {20, 2, false, 13, 7, 4},  // pinfu and self-draw: 700 from the dealer, 400 from the others
      {20, 2, true, 20, 7, 7},         {25, 2, false, 16, 8, 4},
      {30, 4, false, 77, 39, 20},      {70, 3, false, 80, 40, 20},  // capped at mangan
      {20, 5, false, 80, 40, 20},      {40, 5, true, 120, 40, 40},
      {30, 6, false, 120, 60, 30},     {30, 7, true, 180, 60, 60},
      {30, 8, false, 160, 80, 40},     {30, 10, false, 160, 80, 40},
      {30, 11, false, 240, 120, 60},   {30, 12, true, 360, 120, 120},
      {30, 13, false, 320, 160, 80},   {30, 199, false, 320, 160, 80},
      {30, 200, false, 640, 320, 160}, {30, 299, true, 960, 320, 320},
      {30, 300, false, 960, 480, 240}, {30, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Payment p = hand_points(c.fu, c.han, c.dealer);
    EXPECT_EQ(p.ron, c.ron) << c.fu << " fu " << c.han << " han, dealer " << c.dealer;
    EXPECT_EQ(p.dealer_share, c.dealer_share) << c.fu << " fu " << c.han << " han";
    EXPECT_EQ(p.non_dealer_share, c.non_dealer_share) << c.fu << " fu " << c.han << " han";
  }
}

// What the players pay on a self-draw adds up to the ron points, give or take the rounding of
// each share, and more fu or han never pay less.
TEST(MahjongScoreTest, SharesAgreeWithRonPoints) {
  const int32_t fus[] = {20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 110};
  const int32_t hans[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 100, 199, 200, 299, 300, 400};
  for (const bool dealer : {false, true}) {
    Payment before_fu;
    for (const int32_t fu : fus) {
      Payment before_han;
      for (const int32_t han : hans) {
        const Payment p = hand_points(fu, han, dealer);
        const int32_t total = p.dealer_share + 2 * p.non_dealer_share;
        if (dealer) {
          EXPECT_EQ(p.dealer_share, p.non_dealer_share) << fu << "/" << han;
          EXPECT_GE(3 * p.dealer_share, p.ron) << fu << "/" << han;
          EXPECT_LE(3 * p.dealer_share, p.ron + 2) << fu << "/" << han;
        } else {
          EXPECT_GE(total, p.ron) << fu << "/" << han;
          EXPECT_LE(total, p.ron + 2) << fu << "/" << han;
          EXPECT_GE(p.dealer_share, p.non_dealer_share) << fu << "/" << han;
        }
        if (han >= 6) {
          const int32_t u = limit_unit(han);
          EXPECT_EQ(p.ron, dealer ? 3 * u : 2 * u) << han;
        }
        EXPECT_GE(p.ron, before_han.ron) << fu << "/" << han;
        before_han = p;
      }
      const Payment one_han = hand_points(fu, 1, dealer);
      EXPECT_GE(one_han.ron, before_fu.ron) << fu;
      before_fu = one_han;
    }
  }
}

TEST(MahjongScoreTest, LimitClass) {
  const struct {
    int32_t ron;
    bool dealer;
    int32_t cls;
  } cases[] = {
      {77, false, 0},  {79, false, 0}, {80, false, 1},  {116, true, 0},  {120, true, 1},
      {120, false, 2}, {180, true, 2}, {160, false, 3}, {240, false, 4}, {360, true, 4},
      {320, false, 5}, {480, true, 5}, {640, false, 6}, {960, true, 6},  {960, false, 7},
      {1440, true, 7}, {0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hand_limit_class(c.ron, c.dealer), c.cls) << c.ron << " dealer " << c.dealer;
  }
}

HandDecomposition scored(int32_t fu, int32_t han) {
  HandDecomposition d;
  d.total_fu = fu;
  d.total_han = han;
  return d;
}

int best_of(std::initializer_list<HandDecomposition> list) {
  Readings r;
  for (const HandDecomposition& d : list) r.items[r.count++] = d;
  Payment p;
  return hand_score(r, false, p);
}

TEST(MahjongScoreTest, TheReadingWithTheMostPointsWins) {
  // 3 han 30 fu is 39, 2 han 70 fu is 45: fewer han, more points.
  EXPECT_EQ(best_of({scored(30, 3), scored(70, 2)}), 1);
  EXPECT_EQ(best_of({scored(70, 2), scored(30, 3)}), 0);
  // Both mangan: the one with more han, wherever it stands.
  EXPECT_EQ(best_of({scored(40, 4), scored(30, 5)}), 1);
  EXPECT_EQ(best_of({scored(30, 5), scored(40, 4)}), 0);
  // A full tie goes to the later reading.
  EXPECT_EQ(best_of({scored(40, 2), scored(40, 2)}), 1);
  // A reading without yaku is passed over, wherever it stands.
  EXPECT_EQ(best_of({scored(-1, 1), scored(30, 1)}), 1);
  EXPECT_EQ(best_of({scored(30, 1), scored(-1, 1), scored(40, 1)}), 2);
  EXPECT_EQ(best_of({scored(-1, 2), scored(-1, 1)}), -1);
  EXPECT_EQ(best_of({}), -1);
}

}  // namespace
}  // namespace vostel
