// The wall as the scripts use it: building it, dealing the human's hand, plain and luck-biased
// draws, returning tiles and drawing the dora indicators.
#pragma once

#include <cstdint>

#include "mahjong/game.h"
#include "mahjong/random_source.h"

namespace vostel {

// A new shuffled wall for the number of players; the draws left are set for a whole hand.
void maj_build_wall(MahjongGame& game, RandomSource& rng);
// Thirteen plain draws into the human's slots 0..12, slot 13 empty, sorted.
void maj_deal_my_hand(MahjongGame& game);
// Sorts the slots after the player's called groups.
void maj_sort_hand(MahjongGame& game, int32_t player);
// A plain draw; -1 from an empty wall.
int32_t maj_draw(MahjongGame& game);
// Puts a drawn tile back at a random place; 1 when taken, 0 when refused (nothing was drawn,
// or the tile is no tile of the set that is outside the wall).
int32_t maj_return_tile(MahjongGame& game, RandomSource& rng, int32_t tile);
// Appends one dora and one ura indicator at the first end mark of each list; a full list gets
// none. A computer with a dora skill draws them to suit its plan.
void maj_add_dora(MahjongGame& game, RandomSource& rng);
// The human's draw, biased by its luck and unluck; -1 from an empty wall.
int32_t maj_my_draw(MahjongGame& game, RandomSource& rng);

// Draws up to `count` candidates by plain draws (fewer when the wall runs out); the number
// drawn.
int draw_candidates(Wall& wall, int32_t* out, int count);
// Puts every candidate but the kept one back into the wall, in order.
void return_candidates(Wall& wall, RandomSource& rng, const int32_t* candidates, int count,
                       int kept);

}  // namespace vostel
