/*
 * Evaluates one hand. It first clears the result and returns 0 unless the tile counts form a
 * complete shape. It then works out fu and yaku for every reading, lets hand_score pick the best
 * one, and copies that reading's figures into the result. hand_limit_class maps ron points to a
 * limit class.
 */
#include "mahjong/hand_eval.h"

#include "mahjong/decompose.h"
#include "mahjong/fu.h"
#include "mahjong/hand_facts.h"
#include "mahjong/score.h"
#include "mahjong/shape.h"
#include "mahjong/yaku.h"

namespace vostel {
namespace {

void clear_result(HandEval& eval) {
  eval.yaku_lines = {};
  eval.fu = eval.han = 0;
  eval.ron_points = eval.dealer_share = eval.non_dealer_share = 0;
}

}  // namespace

int32_t hand_evaluate(HandEval& eval, const MahjongRules& rules) {
  clear_result(eval);
  // Counted once for the shape test and the readings alike.
  const TileCounts counts = hand_count(eval.hand, eval.call_flags);
  // The result was cleared first, so a hand that is no win leaves every result field zero.
  if (counts_shape(counts) == kNotComplete) return 0;

  Readings readings = hand_decompose(eval.hand, eval.call_flags, counts);
  const HandFacts facts = hand_facts(eval, rules);
  std::array<YakuList, kMaxReadings> yaku;
  for (int i = 0; i < readings.count; ++i) {
    hand_fu(readings.items[i], eval);
    yaku[i] = hand_yaku(readings.items[i], eval, facts, rules);
  }

  Payment payment;
  // Seat wind 0 is the dealer. A negative index means no reading scored, and the cleared result
  // stands.
  const int best = hand_score(readings, eval.own_wind == 0, payment);
  if (best < 0) return 0;
  const HandDecomposition& chosen = readings.items[best];
  eval.yaku_lines = yaku_lines(yaku[best]);
  eval.fu = round_fu(chosen.total_fu);
  eval.han = chosen.total_han;
  eval.ron_points = payment.ron;
  eval.dealer_share = payment.dealer_share;
  eval.non_dealer_share = payment.non_dealer_share;
  return eval.ron_points;
}

int32_t hand_limit_class(int32_t ron_points, bool dealer) {
  // Example: a non-dealer's 80 gives 40. That passes only the first bound, so the class is 1.
  const int32_t b = ron_points / (dealer ? 3 : 2);
  constexpr int32_t kBounds[] = {40, 60, 80, 120, 160, 320, 480};
  int32_t cls = 0;
  for (const int32_t bound : kBounds) {
    if (b < bound) return cls;
    ++cls;
  }
  return cls;
}

}  // namespace vostel
