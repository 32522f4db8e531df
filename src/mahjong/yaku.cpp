/*
 * Turns one reading into its list of yaku and han. hand_yaku picks the collectors by reading type:
 * a yakuman found by the first-turn or yakuman checks stands alone, and the ordinary collectors
 * run only when the list is still empty. YakuList keeps total_han and yaku_han in step on every
 * add and remove, counting dora lines only in the total. hand_yaku then sets the reading's han
 * from those sums and adjusts its fu. The ordinary collectors call the helpers in a fixed order,
 * because add_pinfu rewrites the fu and the honroutou check removes a chanta added before it.
 */
#include "mahjong/yaku.h"

#include <bit>

namespace vostel {
namespace {

bool is_dora_line(Yaku y) {
  // Relies on kDora2..kDoraMany lying next to each other in the Yaku enum. These lines count
  // toward total_han but not toward yaku_han.
  return y == Yaku::kDora1 || (y >= Yaku::kDora2 && y <= Yaku::kDoraMany);
}

// Han of a yaku that is worth less in an open hand.
int32_t han_by_concealment(bool concealed, int32_t closed_han, int32_t open_han) {
  return concealed ? closed_han : open_han;
}

void add_riichi(const HandEval& eval, YakuList& list) {
  if (eval.riichi == 1) list.add(Yaku::kRiichi, 1);
  if (eval.riichi == 2) list.add(Yaku::kDoubleRiichi, 2);
  // Ippatsu is added only together with single or double riichi.
  if (eval.riichi != 0 && eval.ippatsu) list.add(Yaku::kIppatsu, 1);
}

void add_flush(const HandFacts& facts, bool concealed, YakuList& list) {
  // A suit_mask with exactly one bit set gives a flush. Zero bits (honours only) or several bits
  // give none.
  if (std::popcount(static_cast<unsigned>(facts.suit_mask)) != 1) return;
  if (facts.has_honours) {
    list.add(Yaku::kHonitsu, han_by_concealment(concealed, 3, 2));
  } else {
    list.add(Yaku::kChinitsu, han_by_concealment(concealed, 6, 5));
  }
}

void add_terminals_and_honours(const HandFacts& facts, YakuList& list) {
  if (!facts.orphans_only) return;
  // collect_standard adds the outside hand before calling this, so a chanta added there is found
  // and removed here. Seven pairs never adds chanta, so the removal finds nothing there.
  list.remove(
      Yaku::kChanta);  // every such hand is also an outside hand; the bigger yaku replaces it
  list.add(Yaku::kHonroutou, 2);
}

void add_tanyao(const HandFacts& facts, bool concealed, const MahjongRules& rules, YakuList& list) {
  // An open hand gets tanyao only when the rules allow open tanyao.
  if (facts.simples_only && (concealed || open_tanyao_allowed(rules))) {
    list.add(Yaku::kTanyao, 1);
  }
}

void add_dora(const HandFacts& facts, YakuList& list) {
  switch (facts.dora) {
    case 0:
      break;
    case 1:
      list.add(Yaku::kDora1, 1);
      break;
    case 2:
      list.add(Yaku::kDora2, 2);
      break;
    case 3:
      list.add(Yaku::kDora3, 3);
      break;
    case 4:
      list.add(Yaku::kDora4, 4);
      break;
    default:
      // Five or more dora share one line whose han is the count: 7 dora give kDoraMany worth 7.
      list.add(Yaku::kDoraMany, facts.dora);
      break;
  }
}

// Pinfu needs a two-sided wait: the winning kind at the low end of a run (not a 7, which would
// wait on the edge of 7-8-9) or at its high end (not a 3, the edge of 1-2-3).
bool two_sided_wait(const HandDecomposition& d, int win) {
  for (int i = 0; i < d.set_count; ++i) {
    const int k = d.set_kind[i];
    // add_pinfu calls this only when all four sets are runs, so each set_kind is a run's lowest
    // kind. Win 14 on run 14-15-16 counts; win 17 on 17-18-19 and win 13 on 11-12-13 do not. A
    // middle tile (k + 1) never counts.
    if ((win == k && win % 10 != 7) || (win == k + 2 && win % 10 != 3)) return true;
  }
  return false;
}

void add_pinfu(HandDecomposition& d, const HandEval& eval, bool concealed,
               const MahjongRules& rules, YakuList& list) {
  // Pinfu needs a concealed hand, a pair worth no fu, four runs, a two-sided wait and, for a
  // self-draw, the rules' permission.
  if (!concealed || d.pair_fu != 0 || !four_sets_of(d, kSequenceSet)) return;
  if (!two_sided_wait(d, kind_of(eval.hand[kWinSlot]))) return;
  if (eval.self_draw && !self_draw_pinfu_allowed(rules)) return;
  list.add(Yaku::kPinfu, 1);
  // Replaces the fu already worked out for the reading. hand_yaku may still raise a 20 to 30 when
  // the hand has only one han of yaku.
  d.total_fu = eval.self_draw ? 20 : 30;
}

// Bits of the kinds first..last.
constexpr uint64_t kinds_between(int first, int last) {
  // Example: first 1, last 7 gives ((1 << 8) - 1) & ~1, which is bits 1 through 7.
  return ((uint64_t{1} << (last + 1)) - 1) & ~((uint64_t{1} << first) - 1);
}

// The same set in all three suits, starting at a number from 1 to `last_start`.
bool three_colour(uint64_t sets, int last_start) {
  // Shifting by 10 and 20 lines up kinds k + 10 and k + 20 with bit k. Runs at 3, 13 and 23 leave
  // bit 3 set. Runs start at most at 7, triplets at 9.
  return (sets & (sets >> 10) & (sets >> 20) & kinds_between(1, last_start)) != 0;
}

// Triplets of k, k+1 and k+2 for a k below 30.
bool three_climbing_triplets(uint64_t triplets) {
  // The mask keeps k at 29 or below, so the wind and dragon kinds never start a chain. Kinds 10
  // and 20 never hold tiles, so no chain crosses a suit.
  return (triplets & (triplets >> 1) & (triplets >> 2) & kinds_between(1, 29)) != 0;
}

int concealed_triplets(const HandDecomposition& d) {
  int n = 0;
  for (int i = 0; i < d.set_count; ++i) {
    // Open triplets are not counted; only concealed triplets and closed kans are.
    n += (d.set_type[i] == kTripletSet &&
          (d.open_mark[i] == kConcealedMark || d.open_mark[i] == kClosedKanMark))
             ? 1
             : 0;
  }
  return n;
}

// Runs whose kind occurs as exactly two concealed runs: 2 for one such pair, 4 for two.
int twin_runs(const HandDecomposition& d) {
  auto concealed_run = [&d](int i) {
    return d.set_type[i] == kSequenceSet && d.open_mark[i] == kConcealedMark;
  };
  int twins = 0;
  for (int i = 0; i < d.set_count; ++i) {
    if (!concealed_run(i)) continue;
    int same = 0;
    for (int j = 0; j < d.set_count; ++j)
      same += concealed_run(j) && d.set_kind[j] == d.set_kind[i];
    // Each member of a twin adds one, so runs 12, 12, 15, 15 give 4. Three equal runs give same ==
    // 3 and add nothing.
    twins += same == 2 ? 1 : 0;
  }
  return twins;
}

// Runs from 1, 4 and 7 of one suit.
bool straight(uint64_t runs) {
  for (const int base : {1, 11, 21}) {
    // Example: base 11 asks for bits 11, 14 and 17, which are the runs 1-2-3, 4-5-6 and 7-8-9 of
    // the second suit.
    const uint64_t want =
        (uint64_t{1} << base) | (uint64_t{1} << (base + 3)) | (uint64_t{1} << (base + 6));
    if ((runs & want) == want) return true;
  }
  return false;
}

// Outside hand: 1 with honours (chanta), 2 without (junchan), 0 when not outside.
int outside_hand(const HandDecomposition& d) {
  const int pair_class = outside_class(d.pair_kind);
  if (pair_class != 2 && pair_class != 3) return 0;
  bool honour = pair_class == 3;
  for (int i = 0; i < d.set_count; ++i) {
    const int c = outside_class(d.set_kind[i]);
    // A 7 counts only as the start of a 7-8-9 run, so a triplet of 7s makes the hand not outside.
    if (c != 2 && c != 3 && !(c == 1 && d.set_type[i] == kSequenceSet)) return 0;
    honour = honour || c == 3;
  }
  return honour ? 1 : 2;
}

void add_value_honours(uint64_t triplets, const HandEval& eval, YakuList& list) {
  auto triplet_of = [triplets](int kind) { return kind >= 0 && ((triplets >> kind) & 1) != 0; };
  const int own = wind_kind(eval.own_wind);
  const int round = wind_kind(eval.round_wind);
  // Matching seat and round winds give one double-wind yaku worth 2 instead of two separate lines.
  // The enum offsets rely on the wind and dragon yaku being in kind order.
  if (own >= 0 && own == round) {
    if (triplet_of(own))
      list.add(static_cast<Yaku>(static_cast<int>(Yaku::kDoubleEast) + own - 31), 2);
  } else {
    // Separate winds are listed lowest kind first. A wind number outside 0..3 becomes -1, which
    // triplet_of rejects.
    const int low = own < round ? own : round;
    const int high = own < round ? round : own;
    for (const int wind : {low, high}) {
      if (triplet_of(wind)) {
        list.add(static_cast<Yaku>(static_cast<int>(Yaku::kEast) + wind - 31), 1);
      }
    }
  }
  for (int dragon = 35; dragon <= 37; ++dragon) {
    if (triplet_of(dragon))
      list.add(static_cast<Yaku>(static_cast<int>(Yaku::kWhite) + dragon - 35), 1);
  }
}

void collect_standard(HandDecomposition& d, const HandEval& eval, const HandFacts& facts,
                      const MahjongRules& rules, YakuList& list) {
  const bool concealed = reading_is_concealed(d);
  const SetMasks sets = set_masks(d);
  add_riichi(eval, list);
  add_pinfu(d, eval, concealed, rules, list);
  if (facts.dragon_slots == 8) list.add(Yaku::kShousangen, 2);
  add_flush(facts, concealed, list);
  // Each called group fills kGroupSlots slots, a kan included, so 9 kan slots mean three kans.
  if (facts.kan_slots == 3 * kGroupSlots) list.add(Yaku::kSankantsu, 2);
  if (three_colour(sets.triplets, 9)) list.add(Yaku::kSanshokuDoukou, 2);
  if (three_colour(sets.runs, 7)) {
    list.add(Yaku::kSanshoku, han_by_concealment(concealed, 2, 1));
  }
  if (three_climbing_triplets(sets.triplets)) list.add(Yaku::kSanrenkou, 2);
  if (concealed_triplets(d) == 3) list.add(Yaku::kSanankou, 2);
  if (concealed) {
    const int twins = twin_runs(d);
    // twin_runs gives 2 for one pair of identical runs and 4 for two pairs, so a hand gets
    // iipeikou or ryanpeikou, never both.
    if (twins == 2) list.add(Yaku::kIipeikou, 1);
    if (twins == 4) list.add(Yaku::kRyanpeikou, 3);
  }
  if (four_sets_of(d, kTripletSet)) list.add(Yaku::kToitoi, 2);
  if (straight(sets.runs)) list.add(Yaku::kIttsuu, han_by_concealment(concealed, 2, 1));
  switch (outside_hand(d)) {
    case 1:
      list.add(Yaku::kChanta, han_by_concealment(concealed, 2, 1));
      break;
    case 2:
      list.add(Yaku::kJunchan, han_by_concealment(concealed, 3, 2));
      break;
    default:
      break;
  }
  add_terminals_and_honours(facts, list);
  add_tanyao(facts, concealed, rules, list);
  if (eval.last_tile) list.add(Yaku::kHaitei, 1);
  if (eval.after_kan) list.add(Yaku::kRinshan, 1);
  // Only a concealed self-draw adds tsumo.
  if (eval.self_draw && concealed) list.add(Yaku::kTsumo, 1);
  add_value_honours(sets.triplets, eval, list);
  add_dora(facts, list);
}

void collect_seven_pairs(const HandEval& eval, const HandFacts& facts, const MahjongRules& rules,
                         YakuList& list) {
  // Seven pairs always counts as concealed, so flush and tanyao get the concealed han and tsumo
  // needs no concealment check.
  add_riichi(eval, list);
  add_flush(facts, true, list);
  add_terminals_and_honours(facts, list);
  list.add(Yaku::kChiitoitsu, 2);
  if (eval.last_tile) list.add(Yaku::kHaitei, 1);
  add_tanyao(facts, true, rules, list);
  if (eval.self_draw) list.add(Yaku::kTsumo, 1);
  add_dora(facts, list);
}

}  // namespace

void YakuList::add(Yaku yaku, int32_t han) {
  // A list that already holds kMaxYaku entries ignores further adds and leaves its totals
  // unchanged.
  if (count == kMaxYaku) return;
  items[count++] = {yaku, han};
  total_han += han;
  if (!is_dora_line(yaku)) yaku_han += han;
}

bool YakuList::has(Yaku yaku) const {
  for (int i = 0; i < count; ++i) {
    if (items[i].yaku == yaku) return true;
  }
  return false;
}

void YakuList::remove(Yaku yaku) {
  // Compacts the list in place and keeps the order. It drops every entry of the yaku and subtracts
  // each entry's han from the totals.
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i].yaku != yaku) {
      items[kept++] = items[i];
      continue;
    }
    total_han -= items[i].han;
    if (!is_dora_line(yaku)) yaku_han -= items[i].han;
  }
  count = kept;
}

YakuList hand_yaku(HandDecomposition& d, const HandEval& eval, const HandFacts& facts,
                   const MahjongRules& rules) {
  YakuList list;
  switch (d.type) {
    case kThirteenOrphansReading:
      collect_first_turn(eval, list);
      list.add(Yaku::kKokushi, 100);
      break;
    case kSevenPairsReading:
      collect_first_turn(eval, list);
      if (facts.honours_only) list.add(Yaku::kTsuuiisou, 100);
      // Tsuuiisou or a first-turn yakuman stands alone: the ordinary seven-pairs yaku are
      // collected only when neither was found.
      if (list.count == 0) collect_seven_pairs(eval, facts, rules, list);
      break;
    default:
      collect_yakuman(d, eval, facts, list);
      if (list.count == 0) collect_standard(d, eval, facts, rules, list);
      break;
  }
  d.total_han = list.total_han;
  // Dora alone give no yaku, so such a reading's fu becomes -1. A reading with only one han of
  // yaku and 20 fu is raised to 30.
  if (list.yaku_han == 0) {
    d.total_fu = -1;
  } else if (list.yaku_han == 1 && d.total_fu == 20) {
    d.total_fu = 30;
  }
  return list;
}

std::array<YakuLine, kYakuLines> yaku_lines(const YakuList& list) {
  std::array<YakuLine, kYakuLines> lines{};
  const int folded = list.count > kYakuLines ? kYakuLines - 1 : list.count;
  for (int i = 0; i < folded; ++i) lines[i] = {yaku_name(list.items[i].yaku), list.items[i].han};
  if (list.count > kYakuLines) {
    int32_t han = 0;
    for (int i = kYakuLines - 1; i < list.count; ++i) han += list.items[i].han;
    lines[kYakuLines - 1] = {yaku_name(Yaku::kOther), han};
  }
  return lines;
}

}  // namespace vostel
