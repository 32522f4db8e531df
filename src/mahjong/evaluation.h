// Evaluation for the script interface: the context of a player's hand as the tables describe it,
// the evaluation the scripts ask for, the numbers they read back, waits and furiten.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/game.h"
#include "mahjong/hand_eval.h"
#include "mahjong/plain_box.h"

namespace vostel {

// The context for `player` (is_player): self-draw, after kan, first turn and last tile from the
// table's flags, riichi, ippatsu and seat wind from the player's, the player's hand, and the
// dora indicators the rules let count (ura indicators only for a player in riichi).
HandEval eval_context(MahjongGame& game, int32_t player);

// Ron points of the player's hand (0: no win); the evaluation stays for maj_export_result.
int32_t maj_evaluate(MahjongGame& game, int32_t player);
// 1 when the human's fourteen tiles win.
int32_t maj_can_tsumo(MahjongGame& game);
// Number of kinds the player's thirteen tiles wait on.
int32_t maj_waits(MahjongGame& game, int32_t player);
// 1 when one of the player's discards is of a kind the hand waits on.
int32_t maj_is_furiten(MahjongGame& game, int32_t player);

// What the scripts read after an evaluation.
struct ExportedResult {
  std::array<int32_t, kYakuLines> yaku_numbers{};  // -1 after the last line
  std::array<int32_t, kYakuLines> yaku_han{};
  int32_t fu = 0;
  int32_t han = 0;
  int32_t limit_class = 0;
  int32_t ron_points = 0;
  int32_t dealer_share = 0;
  int32_t non_dealer_share = 0;
  int32_t self_draw = 0;
  int32_t riichi = 0;
  int32_t own_wind = 0;
};
// A yaku name missing from the name table is shown through `box`.
ExportedResult maj_export_result(const MahjongGame& game, PlainBox& box);

}  // namespace vostel
