#include "mahjong/shape.h"

#include <cstring>

namespace vostel {
namespace {

constexpr int kOrphanKinds[] = {1, 9, 11, 19, 21, 29, 31, 32, 33, 34, 35, 36, 37};
constexpr int kUnusedKinds[] = {0, 10, 20, 30, 38, 39};
constexpr int kHonourGroup = 3;  // the honours, after the three suits
constexpr int kGroups = 4;

// Tiles of unused kinds can only come from a damaged hand; the walk then has to run over every
// kind exactly as written, because such tiles may complete or spoil sequences at a suit edge.
bool has_unused_kinds(const TileCounts& c) {
  for (const int k : kUnusedKinds) {
    if (c.n[k] != 0) return true;
  }
  return false;
}

bool standard_by_walk(const TileCounts& counts) {
  const PairCandidates pairs = pair_candidates(counts);
  for (int i = 0; i < pairs.count; ++i) {
    TileCounts c = counts;
    c.n[pairs.kinds[i]] -= 2;
    if (walk_sets(c, [](int, bool) { return true; })) return true;
  }
  return false;
}

// The same walk within one suit (or the honours), which is all the whole walk amounts to when
// the unused kinds are empty: no sequence can cross a suit, so the suits succeed or fail alone.
// `pair` is a kind of the group whose two tiles are the pair, or 0.
bool group_takes_sets(const TileCounts& c, int group, int pair) {
  if (group == kHonourGroup) {
    for (int k = 31; k <= 37; ++k) {
      const int n = c.n[k] - (k == pair ? 2 : 0);
      if (n != 0 && n != 3) return false;
    }
    return true;
  }
  // Runs taken at the kinds before take tiles here: those from one kind back take one here and
  // one at the next kind, those from two kinds back their last.
  int from_one_back = 0;
  int from_two_back = 0;
  const int first = group * 10 + 1;
  for (int k = first; k < first + 9; ++k) {
    int left = c.n[k] - (k == pair ? 2 : 0) - from_one_back - from_two_back;
    if (left < 0 || left > 4) return false;
    if (left >= 3) left -= 3;  // a triplet, and with four tiles a run after it
    from_two_back = from_one_back;
    from_one_back = left;
  }
  return from_one_back == 0 && from_two_back == 0;  // no run may reach past 9
}

struct GroupSums {
  std::array<int, kGroups> n{};
};

GroupSums group_sums(const TileCounts& c) {
  GroupSums s;
  for (int g = 0; g < 3; ++g) {
    for (int k = g * 10 + 1; k <= g * 10 + 9; ++k) s.n[g] += c.n[k];
  }
  for (int k = 31; k <= 37; ++k) s.n[kHonourGroup] += c.n[k];
  return s;
}

// The group that must hold the pair: the only one whose tiles leave 2 over three; -1 when the
// tile numbers already rule a standard shape out.
int pair_group(const GroupSums& sums) {
  int found = -1;
  for (int g = 0; g < kGroups; ++g) {
    const int rest = sums.n[g] % 3;
    if (rest == 1) return -1;
    if (rest == 2) {
      if (found >= 0) return -1;
      found = g;
    }
  }
  return found;
}

// The numbers of a suit's tiles added up: sets add multiples of three, a pair twice its number.
int number_sum(const TileCounts& c, int group) {
  const int first = group * 10 + 1;
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (i + 1) * c.n[first + i];
  return sum;
}

// The group takes sets around one of its pair candidates. Every set's numbers add up to a
// multiple of three, so the pair's number p must satisfy 2p = (sum of the numbers) mod 3:
// other candidates cannot succeed and are not walked.
bool pair_group_takes_sets(const TileCounts& c, int group) {
  if (group == kHonourGroup) {
    for (int k = 31; k <= 37; ++k) {
      if (c.n[k] >= 2 && group_takes_sets(c, group, k)) return true;
    }
    return false;
  }
  const int first = group * 10 + 1;
  const int pair_rest = (2 * number_sum(c, group)) % 3;  // 2 is its own inverse modulo 3
  for (int i = 0; i < 9; ++i) {
    if ((i + 1) % 3 == pair_rest && c.n[first + i] >= 2 && group_takes_sets(c, group, first + i)) {
      return true;
    }
  }
  return false;
}

// Standard shape when no unused kind holds a tile.
bool standard_by_groups(const TileCounts& c, const GroupSums& sums) {
  const int pg = pair_group(sums);
  if (pg < 0) return false;
  for (int g = 0; g < kGroups; ++g) {
    if (g != pg && !group_takes_sets(c, g, 0)) return false;
  }
  return pair_group_takes_sets(c, pg);
}

bool is_standard(const TileCounts& c) {
  if (has_unused_kinds(c)) return standard_by_walk(c);
  return standard_by_groups(c, group_sums(c));
}

// A tile of this kind can only join a set or the pair when the hand already holds a tile of the
// kind or, in a suit, one of its two neighbours on either side.
bool could_join(const TileCounts& c, int k) {
  if (c.n[k] != 0) return true;
  if (is_honour_kind(k)) return false;
  const int suit = suit_of(k);
  for (int d = 1; d <= 2; ++d) {
    if (suit_of(k - d) == suit && c.n[k - d] != 0) return true;
    if (suit_of(k + d) == suit && c.n[k + d] != 0) return true;
  }
  return false;
}

// Kinds that complete a standard shape, for counts without unused kinds. A tile goes into one
// group; that group's numbers of tiles decide at once whether the shape can come out, and the
// other groups' walks do not change.
void standard_waits(TileCounts& c, std::array<bool, kKindCount>& waits) {
  GroupSums sums = group_sums(c);
  std::array<bool, kGroups> sets_alone{};
  for (int g = 0; g < kGroups; ++g) sets_alone[g] = group_takes_sets(c, g, 0);
  for (int g = 0; g < kGroups; ++g) {
    ++sums.n[g];
    const int pg = pair_group(sums);
    --sums.n[g];
    if (pg < 0) continue;
    bool others = true;  // the groups the tile does not go into and that hold no pair
    for (int h = 0; h < kGroups; ++h) others = others && (h == g || h == pg || sets_alone[h]);
    if (!others || (pg != g && !pair_group_takes_sets(c, pg))) continue;
    const int first = g == kHonourGroup ? 31 : g * 10 + 1;
    const int last = g == kHonourGroup ? 37 : g * 10 + 9;
    // Without the pair, the suit's numbers with the new tile must add up to a multiple of three.
    const int rest = g == kHonourGroup || pg == g ? -1 : number_sum(c, g) % 3;
    for (int k = first; k <= last; ++k) {
      if (c.n[k] == 4 || (rest >= 0 && (rest + k - first + 1) % 3 != 0) || !could_join(c, k)) {
        continue;
      }
      ++c.n[k];
      waits[k] = pg == g ? pair_group_takes_sets(c, g) : group_takes_sets(c, g, 0);
      --c.n[k];
    }
  }
}

// Kinds that complete seven pairs or thirteen orphans.
void other_shape_waits(const TileCounts& c, std::array<bool, kKindCount>& waits) {
  // Thirteen tiles hold at most six pairs; with six, a tile matching a lone one makes the seventh.
  int pairs = 0;
  for (const int8_t n : c.n) pairs += n >= 2 ? 1 : 0;
  if (pairs == 6) {
    for (int k = 1; k <= 37; ++k) {
      if (is_valid_kind(k) && c.n[k] == 1) waits[k] = true;
    }
  }
  // Thirteen orphan tiles: with every kind present any of them completes the hand, with one
  // kind missing (and so one pair) only that kind does.
  int sum = 0;
  int present = 0;
  int missing = 0;
  for (const int k : kOrphanKinds) {
    sum += c.n[k];
    present += c.n[k] != 0 ? 1 : 0;
    if (c.n[k] == 0) missing = k;
  }
  if (sum != kHandSlots - 1) return;
  if (present == 13) {
    for (const int k : kOrphanKinds) waits[k] = waits[k] || c.n[k] != 4;
  } else if (present == 12) {
    waits[missing] = true;
  }
}

}  // namespace

int standard_pair_group(const TileCounts& counts) {
  if (has_unused_kinds(counts)) return kAnyPairGroup;
  return pair_group(group_sums(counts));
}

PairCandidates pair_candidates(const TileCounts& counts) {
  PairCandidates p;
  for (int k = 1; k < kKindCount; ++k) {
    if (counts.n[k] >= 2 && p.count < static_cast<int>(p.kinds.size())) {
      p.kinds[p.count++] = static_cast<int8_t>(k);
    }
  }
  return p;
}

bool is_thirteen_orphans(const TileCounts& counts) {
  int sum = 0;
  for (const int k : kOrphanKinds) {
    if (counts.n[k] == 0) return false;
    sum += counts.n[k];
  }
  return sum == kHandSlots;
}

HandShape counts_shape(const TileCounts& counts) {
  if (is_thirteen_orphans(counts)) return kThirteenOrphansShape;
  if (pair_candidates(counts).count >= 7) return kSevenPairsShape;
  return is_standard(counts) ? kStandardShape : kNotComplete;
}

int32_t hand_is_complete(const HandSlots& hand, const HandSlots& flags) {
  return counts_shape(hand_count(hand, flags));
}

int32_t hand_waits(HandEval& eval) {
  TileCounts c = hand_count(eval.hand, eval.call_flags, kWinSlot);
  std::array<bool, kKindCount> waits{};
  if (has_unused_kinds(c)) {
    for (int k = 1; k <= 37; ++k) {
      if (!is_valid_kind(k) || c.n[k] == 4) continue;
      ++c.n[k];
      waits[k] = counts_shape(c) != kNotComplete;
      --c.n[k];
    }
  } else {
    standard_waits(c, waits);
    other_shape_waits(c, waits);
  }
  int found = 0;
  for (int k = 1; k <= 37 && found < kMaxWaits; ++k) {
    eval.waits[found] = k;
    found += waits[k] ? 1 : 0;
  }
  eval.waits[found] = kEndOfList;
  return found;
}

}  // namespace vostel
