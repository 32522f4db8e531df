// What the yaku conditions ask of the fourteen slots themselves, whatever the reading: tile
// classes present, called and kan slots, dora. Worked out once per evaluation and shared by every
// reading of the hand.
#pragma once

#include <cstdint>

#include "mahjong/hand_eval.h"
#include "mahjong/rules.h"

namespace vostel {

struct HandFacts {
  bool honours_only = false;    // slots 0..12 (the winning tile cannot differ in a winning hand)
  bool terminals_only = false;  // every one of the 14 slots
  bool orphans_only = false;    // terminals and honours
  bool simples_only = false;
  bool green_only = false;
  int wind_slots = 0;
  int dragon_slots = 0;
  int kan_slots = 0;  // slots carrying a kan flag (a kan fills three)
  int suit_mask = 0;  // bit s for each suit 0..2 present among the slots
  bool has_honours = false;
  bool no_calls = false;  // not a single call flag, closed kans included
  bool nine_gates_tiles = false;
  bool million_stones = false;  // the characters-only hand worth at least 100
  int32_t dora = 0;             // indicators, kan tiles and red fives
};

HandFacts hand_facts(const HandEval& eval, const MahjongRules& rules);

// Dora of the hand: per indicator, every slot of the kind it points at (the first slot of a kan
// group twice, for the implied fourth tile), plus the red fives when they count.
int32_t hand_dora_count(const HandEval& eval, const MahjongRules& rules);

}  // namespace vostel
