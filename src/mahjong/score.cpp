/*
 * Turns a reading's fu and han into payments in hundreds and picks which reading a hand reports.
 * hand_score rounds each reading's fu with round_fu and skips any reading at zero or below. It
 * gets each payment from hand_points and keeps the best; hand_points switches to limit_unit from 6
 * han on.
 */
#include "mahjong/score.h"

#include "mahjong/fu.h"
#include "mahjong/tile.h"

namespace vostel {
namespace {

constexpr int32_t kMangan = 2000;

int32_t up100(int32_t points) { return (points + 99) / 100; }

}  // namespace

int32_t limit_unit(int32_t han) {
  if (han <= 7) return 60;
  if (han <= 10) return 80;
  if (han <= 12) return 120;
  if (han <= 199) return 160;
  if (han <= 299) return 320;
  return 480;
}

Payment hand_points(int32_t fu, int32_t han, bool dealer) {
  Payment p;
  if (han >= 6) {
    const int32_t u = limit_unit(han);
    p.ron = dealer ? 3 * u : 2 * u;
    p.dealer_share = u;
    p.non_dealer_share = dealer ? u : u / 2;
    return p;
  }
  const int32_t multiplier = han > 0 ? kHanMultiplier[han] : 0;
  int32_t base = multiplier * fu;
  if (base > kMangan) base = kMangan;
  p.ron = up100((dealer ? 6 : 4) * base);
  p.dealer_share = up100(2 * base);
  p.non_dealer_share = dealer ? p.dealer_share : up100(base);
  return p;
}

int hand_score(const Readings& readings, bool dealer, Payment& payment) {
  int best = -1;
  for (int i = 0; i < readings.count && i < kMaxReadings; ++i) {
    const HandDecomposition& d = readings.items[i];
    const int32_t fu = round_fu(d.total_fu);
    if (fu <= 0) continue;
    const Payment p = hand_points(fu, d.total_han, dealer);
    // The first scoring reading is always taken. After it, the >= on han lets a later reading with
    // equal points and equal han replace the earlier one.
    if (best < 0 || p.ron > payment.ron ||
        (p.ron == payment.ron && d.total_han >= readings.items[best].total_han)) {
      best = i;
      payment = p;
    }
  }
  return best;
}

}  // namespace vostel
