#include "mahjong/fu.h"

namespace vostel {
namespace {

constexpr int32_t kSevenPairsFu = 25;
constexpr int32_t kThirteenOrphansFu = 30;

int32_t pair_fu(int kind, const HandEval& eval) {
  const int own = wind_kind(eval.own_wind);
  const int round = wind_kind(eval.round_wind);
  int32_t fu = 0;
  if (kind == own) fu += 2;
  if (kind == round && round != own) fu += 2;
  if (is_dragon_kind(kind)) fu += 2;
  return fu;
}

// Only sets still in hand can have been waiting: a called run or triplet was complete before the
// winning tile came.
bool set_made_the_wait(const HandDecomposition& d, int i, int win) {
  if (d.open_mark[i] != kConcealedMark) return false;
  const int k = d.set_kind[i];
  if (d.set_type[i] == kTripletSet) return win == k;
  const bool edge = (k % 10 == 1 && win == k + 2) || (k % 10 == 7 && win == k);
  return edge || win == k + 1;
}

bool concealed_run_holds(const HandDecomposition& d, int win) {
  for (int i = 0; i < d.set_count; ++i) {
    if (d.open_mark[i] == kConcealedMark && d.set_type[i] == kSequenceSet && win >= d.set_kind[i] &&
        win <= d.set_kind[i] + 2) {
      return true;
    }
  }
  return false;
}

}  // namespace

void hand_fu(HandDecomposition& d, const HandEval& eval) {
  if (d.type == kSevenPairsReading) {
    d.total_fu = kSevenPairsFu;
    return;
  }
  if (d.type == kThirteenOrphansReading) {
    d.total_fu = kThirteenOrphansFu;
    return;
  }
  int32_t fu = eval.self_draw ? 22 : reading_is_concealed(d) ? 30 : 20;

  d.pair_fu = pair_fu(d.pair_kind, eval);
  fu += d.pair_fu;

  const int win = kind_of(eval.hand[kWinSlot]);
  bool wait = win == d.pair_kind;
  for (int i = 0; i < d.set_count && !wait; ++i) wait = set_made_the_wait(d, i, win);
  if (wait) fu += 2;

  // A called run holding the winning kind cannot have taken the discard, so it does not keep a
  // triplet of that kind concealed.
  if (!eval.self_draw && win != d.pair_kind && !concealed_run_holds(d, win)) {
    for (int i = 0; i < d.set_count; ++i) {
      if (d.open_mark[i] == kConcealedMark && d.set_type[i] == kTripletSet &&
          d.set_kind[i] == win) {
        d.open_mark[i] = kDiscardTripletMark;
        d.set_fu[i] /= 2;
      }
    }
  }

  for (int i = 0; i < d.set_count; ++i) fu += d.set_fu[i];
  d.total_fu = fu;
}

}  // namespace vostel
