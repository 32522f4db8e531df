// Calls and declarations on a player's hand: pon, chi and kan as the scripts make them, and the
// human's questions whether riichi or a kan is possible.
#pragma once

#include <cstdint>

#include "mahjong/game.h"

namespace vostel {

// Which slot of a called group (0..2) shows the tile taken from the discarder; -1 for a
// discarder the group cannot come from.
int human_claim_offset(int32_t players, int32_t discarder);
int computer_claim_offset(int32_t players, int32_t computer, int32_t discarder);

// Pon on the tile: slot 13 takes it and three tiles of its kind form a group after the called
// ones; the rest is sorted. 1 when made; 0 when the hand lacks the tiles or holds four groups
// (then nothing changes).
int32_t maj_pon(MahjongGame& game, int32_t player, int32_t tile);
// Chi on the tile, the sequence starting at `first_kind`; as maj_pon.
int32_t maj_chi(MahjongGame& game, int32_t player, int32_t tile, int32_t first_kind);
// A kan of the tile's kind: on a discard when slot 13 is empty (open), added to a pon of the
// kind, or closed. 1 for a closed kan, 0 otherwise; a kan the hand cannot make changes nothing.
int32_t maj_kan(MahjongGame& game, int32_t player, int32_t tile);

// Whether the human may declare a kan with the tile in slot 13 (`any_kind`: any kind the hand
// holds four of). In riichi only a closed kan that keeps the waits.
int32_t maj_can_kan(MahjongGame& game, int32_t any_kind);
// Marks each slot whose discard leaves the human waiting; 1 when a riichi is possible.
int32_t maj_can_riichi(MahjongGame& game);

}  // namespace vostel
