/*
 * Builds the readings of a winning hand. For each pair candidate that fits the hand's pair group,
 * it resets one reading, adds the called groups from the front slots by their call flags, then
 * takes the pair out of a copy of the counts and lets walk_sets split the rest into runs and
 * triplets through add_set. A candidate becomes a reading only when every set fits and the walk
 * succeeds. Thirteen orphans is tried only when no standard reading was found, and seven pairs
 * only while room is left.
 */
#include "mahjong/decompose.h"

#include "mahjong/shape.h"

namespace vostel {
namespace {

// Appends one set at set_count and advances the count. Once kMaxSets sets are held it returns
// false without writing, so the caller's walk or reading stops instead of writing past the arrays.
bool add_set(HandDecomposition& d, int kind, int32_t type, int32_t mark, int32_t fu) {
  if (d.set_count == kMaxSets) return false;  // damaged call flags could make a fifth set
  const int i = d.set_count++;
  d.set_kind[i] = kind;
  d.set_type[i] = type;
  d.open_mark[i] = mark;
  d.set_fu[i] = fu;
  return true;
}

// The called groups at the front of the hand, by the flag of each group's first slot.
bool take_called_groups(HandDecomposition& d, const HandSlots& hand, const HandSlots& flags) {
  // Counts every chi, pon and kan in group order, so open marks run 1, 2, 3. A closed kan uses up
  // a number but records kClosedKanMark. For example, chi, closed kan, pon gives marks 1, -2, 3.
  int32_t number = 0;
  for (int g = 0; g < kMaxCalledGroups; ++g) {
    const int slot = g * kGroupSlots;
    const int kind = kind_of(hand[slot]);
    // A group whose first slot holds no tile kind adds no set and uses no number.
    if (kind < 0) continue;
    const int fu = open_triplet_fu(kind);
    bool ok = true;
    // Fu scale from the base value: chi 0, pon once, open kan four times, closed kan eight times.
    // Any other flag adds nothing.
    switch (flags[slot]) {
      case kChi:
        ok = add_set(d, kind, kSequenceSet, ++number, 0);
        break;
      case kPon:
        ok = add_set(d, kind, kTripletSet, ++number, fu);
        break;
      case kOpenKan:
        ok = add_set(d, kind, kTripletSet, ++number, 4 * fu);
        break;
      case kClosedKan:
        ++number;
        ok = add_set(d, kind, kTripletSet, kClosedKanMark, 8 * fu);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool standard_reading(HandDecomposition& d, const TileCounts& counts, int pair,
                      const HandSlots& hand, const HandSlots& flags) {
  // The reset matters because a failed attempt leaves r.count unchanged, so the next candidate
  // reuses this same item.
  d = HandDecomposition{};
  d.type = kStandardReading;
  d.pair_kind = pair;
  if (!take_called_groups(d, hand, flags)) return false;
  TileCounts c = counts;
  // Only a copy loses the pair, so the caller's counts stay whole for the next candidate.
  c.n[pair] -= 2;
  return walk_sets(c, [&d](int kind, bool run) {
    // Triplets found in hand get twice the open triplet fu; runs get none.
    return run ? add_set(d, kind, kSequenceSet, kConcealedMark, 0)
               : add_set(d, kind, kTripletSet, kConcealedMark, 2 * open_triplet_fu(kind));
  });
}

}  // namespace

Readings hand_decompose(const HandSlots& hand, const HandSlots& flags) {
  // Counts the tiles in hand with hand_count, then reads them as below.
  return hand_decompose(hand, flags, hand_count(hand, flags));
}

Readings hand_decompose(const HandSlots& hand, const HandSlots& flags, const TileCounts& counts) {
  Readings r;
  const PairCandidates pairs = pair_candidates(counts);
  // A pair outside the one group that can hold it would leave that group's walk a tile short.
  const int group = standard_pair_group(counts);
  // Stops at three standard readings even when more candidates are left.
  for (int i = 0; i < pairs.count && r.count < kMaxStandardReadings; ++i) {
    const int pair = pairs.kinds[i];
    // Skips every candidate when no group can hold a pair. When one specific group is required,
    // candidates from other groups are skipped; kAnyPairGroup lets all of them try.
    if (group == kNoPairGroup || (group != kAnyPairGroup && pair_group_of(pair) != group)) continue;
    if (standard_reading(r.items[r.count], counts, pair, hand, flags)) ++r.count;
  }
  if (r.count == 0 && is_thirteen_orphans(counts)) {
    r.items[r.count++] = HandDecomposition{.type = kThirteenOrphansReading};
  }
  // After three standard readings there is no room, so seven pairs is dropped. After a thirteen
  // orphans reading (count 1) it can still follow.
  if (r.count < kMaxStandardReadings && pairs.count >= 7) {
    r.items[r.count++] = HandDecomposition{.type = kSevenPairsReading};
  }
  // Items past the count are left as default readings with no sets.
  for (int i = r.count; i < kMaxReadings; ++i) r.items[i] = HandDecomposition{};
  return r;
}

bool reading_is_concealed(const HandDecomposition& d) {
  // Positive marks are called group numbers and make the hand open. Marks 0, -2 and 99 keep it
  // concealed. Only the first set_count sets, at most four, are looked at.
  for (int i = 0; i < d.set_count && i < kMaxSets; ++i) {
    if (d.open_mark[i] > 0 && d.open_mark[i] != kDiscardTripletMark) return false;
  }
  return true;
}

}  // namespace vostel
