// The computer players. A computer does not search for good moves: it follows the plan it got
// at the deal (plan.h), and the engine steers the wall toward or away from that plan — it hands
// the computer its planned tiles when it calls or becomes ready, lets a waiting computer fish for
// its winning tile by its luck, and gives one that is not waiting tiles that do not give its plan
// away. `computer` is 0..2 everywhere (is_computer).
#pragma once

#include <cstdint>

#include "mahjong/game.h"
#include "mahjong/random_source.h"

namespace vostel {

// Whether the wall still holds every planned tile the computer's hand lacks.
bool plan_available(const MahjongGame& game, int32_t computer);

// Shows the plan in the computer's hand: the real tiles once it is waiting, else the planned
// kinds.
void maj_com_show_plan(MahjongGame& game, int32_t computer);
// Gives the computer its whole plan from the wall; 1 when done, 0 when the plan is no longer
// available.
int32_t maj_com_complete(MahjongGame& game, int32_t computer);
// Gives the computer its plan less one tile, choosing the tile so that the waits are wide, not
// furiten and do not include `tile`; 1 when done, 0 when the plan is no longer available.
int32_t maj_com_to_tenpai(MahjongGame& game, RandomSource& rng, int32_t computer, int32_t tile);
// The tile the computer draws.
int32_t maj_com_draw(MahjongGame& game, RandomSource& rng, int32_t computer);
// Which slot the computer discards from: an uncalled slot 0..12, or 13 for the drawn tile.
int32_t maj_com_discard_slot(MahjongGame& game, RandomSource& rng, int32_t computer);
// Whether the computer calls pon / chi on the last discard (and makes the call).
int32_t maj_com_pon(MahjongGame& game, RandomSource& rng, int32_t computer);
int32_t maj_com_chi(MahjongGame& game, RandomSource& rng, int32_t computer);

// How much a tile of the kind would help a plan whose kinds weigh `weights` (the plan's kinds
// twice, the last three discards once); a computer that is not waiting keeps the candidate that
// helps least.
int32_t com_draw_usefulness(const KindCounts& weights, int kind, int32_t players);

// A computer's hand with `tile` in slot 13, evaluated as a self-draw; the ron points.
int32_t evaluate_com_draw(MahjongGame& game, int32_t computer, int32_t tile);

}  // namespace vostel
