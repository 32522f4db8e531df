// Fu of one reading, with the engine's own variants: +2 for a shanpon wait, 2 for a pair of a
// double wind, 22 for any self-draw.
#pragma once

#include "mahjong/decompose.h"
#include "mahjong/hand_eval.h"

namespace vostel {

// Sets the reading's pair fu and total fu; on a win on a discard the concealed triplets of the
// winning kind that no concealed sequence could have taken the tile from become triplets completed
// by the discard (open mark 99, half fu).
void hand_fu(HandDecomposition& d, const HandEval& eval);

// Fu rounded up to tens, except the 25 of seven pairs.
constexpr int32_t round_fu(int32_t fu) { return fu == 25 ? fu : (fu + 9) / 10 * 10; }

}  // namespace vostel
