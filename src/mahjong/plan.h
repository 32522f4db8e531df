// Computer hand planning. At the start of each hand every computer gets a plan: the fourteen
// tile kinds of the hand it is meant to win with, which groups it may complete by calling,
// whether it means to declare riichi, whether it calls at all, and where its progress counter
// starts. The recipe depends on the computer's character level, so each opponent has a style of
// its own (flushes, all triplets, seven pairs, thirteen orphans, straights ...). The favoured
// computer also gets its planned tiles kept back in the wall.
#pragma once

#include <cstdint>

#include "mahjong/game.h"
#include "mahjong/random_source.h"
#include "mahjong/tile.h"
#include "mahjong/wall.h"

namespace vostel {

// The planning state of one computer.
struct PlanDraft {
  HandSlots kinds = filled_array<int32_t, kHandSlots>(kEndOfList);
  HandSlots calls{};  // 0 concealed, 4 may be called as pon, 1/2/3 the place in a chi
  int filled = 0;
  KindCounts remaining{};  // tiles of each kind the set has that the plan has not used
  int32_t riichi = 0;
  int32_t calls_allowed = 0;
};

// A fresh draft for the set of that many players.
PlanDraft plan_draft(int32_t players);
// Composes the plan of a computer of the level into the draft (level table, templates, blocks).
void plan_for_level(PlanDraft& draft, int32_t level, int32_t players, RandomSource& rng);

// Plans every computer in the game, chooses the favoured computer and keeps its tiles back in
// the wall (which must have been built).
void maj_plan_com_hands(MahjongGame& game, RandomSource& rng);

}  // namespace vostel
