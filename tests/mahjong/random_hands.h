// Random winning hands for the mahjong property tests: a pair and four sets, some of them
// called, laid out the way the engine keeps a hand.
#pragma once

#include <random>

#include "mahjong/hand_eval.h"

namespace vostel::test {

// A pair and four sets of valid kinds, never more than four tiles of a kind. With `calls`,
// zero to four of the sets are called groups (chi, pon, open or closed kan). The winning tile,
// one of the tiles in hand, is in slot 13; the context is otherwise that of make_hand.
HandEval random_complete_hand(std::mt19937& rng, bool calls);

// Replaces one or two tiles in hand by random tiles, which may be of unused kinds (0, 10, 20,
// 30, 38, 39) when `unused_kinds`; the tiles in hand stay sorted.
void disturb_hand(std::mt19937& rng, HandEval& eval, bool unused_kinds);

}  // namespace vostel::test
