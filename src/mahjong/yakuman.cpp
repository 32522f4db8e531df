/*
 * Adds the yakuman-level yaku of one decomposed winning hand to a YakuList, worth 100 each, or 200
 * for the doubled ones. collect_yakuman checks every pattern on its own, so one hand can collect
 * several entries. Pattern checks read the decomposition's set types, kinds, open marks and pair;
 * whole-hand properties come precomputed in HandFacts.
 */
#include "mahjong/yaku.h"

namespace vostel {
namespace {

constexpr int32_t kYakuman = 100;
constexpr int32_t kDoubleYakuman = 200;

bool four_concealed_triplets(const HandDecomposition& d) {
  if (!four_sets_of(d, kTripletSet)) return false;
  for (int i = 0; i < kMaxSets; ++i) {
    // Any positive open mark disqualifies the hand. Only marks of 0 or below count as concealed.
    if (d.open_mark[i] > 0) return false;  // a triplet completed by a discard (99) is out too
  }
  return true;
}

// Four triplets climbing one by one from the lowest.
bool four_climbing_triplets(const HandDecomposition& d) {
  if (!four_sets_of(d, kTripletSet)) return false;
  int low = d.set_kind[0];
  // Takes the lowest kind across all kMaxSets slots. For triplets of kinds 3, 4, 5 and 6, low is
  // 3, and the checks for 4, 5 and 6 then pass.
  for (int i = 1; i < kMaxSets; ++i) low = d.set_kind[i] < low ? d.set_kind[i] : low;
  // A lowest kind above 26 always fails the check.
  return low <= 26 && has_triplet(d, low + 1) && has_triplet(d, low + 2) && has_triplet(d, low + 3);
}

int concealed_sequences_at(const HandDecomposition& d, int kind) {
  int n = 0;
  for (int i = 0; i < d.set_count; ++i) {
    n +=
        (d.set_type[i] == kSequenceSet && d.open_mark[i] == kConcealedMark && d.set_kind[i] == kind)
            ? 1
            : 0;
  }
  return n;
}

// The big wheel: 2-circles as the pair, runs from 3-circles and from 6-circles twice each.
bool big_wheel(const HandDecomposition& d) {
  return d.pair_kind == 12 && concealed_sequences_at(d, 13) == 2 &&
         concealed_sequences_at(d, 16) == 2;
}

}  // namespace

void collect_first_turn(const HandEval& eval, YakuList& list) {
  if (!eval.first_turn) return;
  // own_wind 0 is treated as the dealer. A dealer winning on a discard gets nothing here.
  const bool dealer = eval.own_wind == 0;
  if (eval.self_draw) {
    list.add(dealer ? Yaku::kTenhou : Yaku::kChiihou, kYakuman);
  } else if (!dealer) {
    list.add(Yaku::kRenhou, kYakuman);
  }
}

void collect_yakuman(const HandDecomposition& d, const HandEval& eval, const HandFacts& facts,
                     YakuList& list) {
  collect_first_turn(eval, list);
  if (facts.honours_only) list.add(Yaku::kTsuuiisou, kYakuman);
  if (has_triplet(d, 35) && has_triplet(d, 36) && has_triplet(d, 37)) {
    list.add(Yaku::kDaisangen, kYakuman);
  }
  if (four_concealed_triplets(d)) {
    // The wait is single when the pair's kind equals the winning tile's kind. That case gets 200
    // instead of 100.
    const bool single_wait = d.pair_kind == kind_of(eval.hand[kWinSlot]);
    list.add(single_wait ? Yaku::kSuuankouTanki : Yaku::kSuuankou,
             single_wait ? kDoubleYakuman : kYakuman);
  }
  if (four_climbing_triplets(d)) list.add(Yaku::kSuurenkou, kYakuman);
  if (facts.kan_slots == 4 * kGroupSlots) list.add(Yaku::kSuukantsu, kYakuman);
  if (facts.wind_slots == 4 * kGroupSlots) {
    list.add(Yaku::kDaisuushii, kDoubleYakuman);
  } else if (facts.wind_slots == 3 * kGroupSlots + 2) {
    list.add(Yaku::kShousuushii, kYakuman);
  }
  if (facts.terminals_only) list.add(Yaku::kChinroutou, kYakuman);
  if (facts.green_only) list.add(Yaku::kRyuuiisou, kYakuman);
  if (big_wheel(d)) list.add(Yaku::kDaisharin, kYakuman);
  // A closed kan keeps a hand concealed, but nine gates needs all fourteen tiles in hand.
  if (facts.no_calls && facts.nine_gates_tiles) list.add(Yaku::kChuuren, kYakuman);
  if (facts.million_stones) list.add(Yaku::kHyakumangoku, kYakuman);
}

}  // namespace vostel
