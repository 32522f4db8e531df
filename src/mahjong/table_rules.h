// Rules of the table around the hands: the seat winds and the payments at an exhaustive draw.
#pragma once

#include <cstdint>

#include "mahjong/game.h"

namespace vostel {

// The winds of every player from the first dealer and the dealer rotations (0 East, the dealer).
void maj_set_winds(MahjongGame& game);

// Points at an exhaustive draw: the waiting players receive and the others pay, nothing when
// nobody or everybody waits; in survival mode the waiting receive nothing. 1 when the dealer
// was waiting.
int32_t maj_draw_settlement(MahjongGame& game);

// Whether the player (is_player) waits at an exhaustive draw: a computer by its waiting flag,
// the human by the waits of its thirteen tiles.
bool waiting_at_draw(MahjongGame& game, int32_t player);

}  // namespace vostel
