/*
 * Counts each kind's tiles in the slots still held in hand, stopping at the first in-hand slot
 * that holds no tile code.
 */
#include "mahjong/tile.h"

namespace vostel {

TileCounts hand_count(const HandSlots& hand, const HandSlots& flags, int slots) {
  TileCounts counts;
  for (int i = 0; i < slots && i < kHandSlots; ++i) {
    if (flags[i] != kInHand) continue;
    if (!is_tile_code(hand[i])) break;
    ++counts.n[hand[i] / 10];
  }
  return counts;
}

}  // namespace vostel
