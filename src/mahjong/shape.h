// Whether fourteen tiles form a winning shape, and which tiles a thirteen-tile hand waits on.
//
// Called groups count as complete; only the tiles still in hand are looked at. The standard
// shape is found the engine's way: for each pair, a greedy walk up the kinds takes sequences and
// triplets, and the hand is complete when that walk uses every tile.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/hand_eval.h"
#include "mahjong/tile.h"

namespace vostel {

enum HandShape : int32_t {
  kNotComplete = 0,
  kStandardShape = 1,
  kSevenPairsShape = 2,
  kThirteenOrphansShape = 3,
};

// Kinds 1..39 holding at least two tiles, ascending. At most seven fit into fourteen tiles.
struct PairCandidates {
  std::array<int8_t, 7> kinds{};
  int count = 0;
};
PairCandidates pair_candidates(const TileCounts& counts);

// Every terminal and honour present, and those kinds holding fourteen tiles together.
bool is_thirteen_orphans(const TileCounts& counts);

// The shape of counted tiles (thirteen orphans before seven pairs before the standard shape).
HandShape counts_shape(const TileCounts& counts);

// The group (0..2 the suits, 3 the honours) that must hold the pair of a standard shape:
// kNoPairGroup when the numbers of tiles per group already rule the shape out, kAnyPairGroup
// when tiles of unused kinds leave it open.
inline constexpr int kNoPairGroup = -1;
inline constexpr int kAnyPairGroup = -2;
int standard_pair_group(const TileCounts& counts);
// The group of a kind, as above (unused kinds belong to none: -1).
constexpr int pair_group_of(int kind) {
  return is_honour_kind(kind) ? 3 : is_suit_kind(kind) ? kind / 10 : -1;
}

int32_t hand_is_complete(const HandSlots& hand, const HandSlots& flags);

// Number of waiting kinds of the hand without slot 13; the kinds go to eval.waits, ascending.
int32_t hand_waits(HandEval& eval);

// The greedy walk over kinds 1..29 and then the honours. `take` is called with (kind, is_run)
// for every set taken; it may return false to stop the walk. The walk fails when a sequence runs
// short, an honour count is neither 0 nor 3, or a tile is left over.
template <typename Take>
bool walk_sets(TileCounts& c, Take&& take) {
  auto run = [&](int k) {
    --c.n[k];
    --c.n[k + 1];
    --c.n[k + 2];
    return c.n[k + 1] >= 0 && c.n[k + 2] >= 0 && take(k, true);
  };
  for (int k = 1; k <= 29; ++k) {
    if (c.n[k] == 0) continue;  // most kinds: cheaper than the jump through the switch
    switch (c.n[k]) {
      case 1:
        if (!run(k)) return false;
        break;
      case 2:
        if (!run(k) || !run(k)) return false;
        break;
      case 3:
        c.n[k] = 0;
        if (!take(k, false)) return false;
        break;
      case 4:
        c.n[k] = 1;
        if (!take(k, false) || !run(k)) return false;
        break;
      default:
        return false;
    }
  }
  for (int k = 31; k <= 37; ++k) {
    if (c.n[k] == 3) {
      c.n[k] = 0;
      if (!take(k, false)) return false;
    } else if (c.n[k] != 0) {
      return false;
    }
  }
  // Kinds 1..29 and the honours are used up by now; tiles may be left only in unused kinds.
  return c.n[0] == 0 && c.n[30] == 0 && c.n[38] == 0 && c.n[39] == 0;
}

}  // namespace vostel
