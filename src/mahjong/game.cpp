/*
 * Gives a Player view that reaches either the human's fields or one computer's row. Also counts
 * and searches the fixed arrays whose used part ends at a mark.
 */
#include "mahjong/game.h"

#include <algorithm>

namespace vostel {

Player player(MahjongGame& g, int32_t p) {
  if (p == kHuman) {
    return {g.my_hand,   g.my_calls,   g.my_claimed, g.my_discards,
            g.my_riichi, g.my_ippatsu, g.my_wind,    g.my_score};
  }
  // Returns references into the tables, so writes through the Player change the game itself. Any p
  // other than kHuman indexes the computer rows directly.
  return {g.com_hand[p],   g.com_calls[p],   g.com_claimed[p], g.com_discards[p],
          g.com_riichi[p], g.com_ippatsu[p], g.com_wind[p],    g.com_score[p]};
}

int32_t player_count(const MahjongGame& game) {
  const int32_t n = game.rules.players;
  // Any other value, such as 0 or 5, plays as four.
  return n == 2 || n == 3 ? n : 4;
}

int32_t computers_playing(const MahjongGame& game) { return player_count(game) - 1; }

int called_slots(const HandSlots& calls) {
  int n = 0;
  while (n < kHandSlots && calls[n] != kInHand) ++n;
  return n;
}

void sort_from(HandSlots& hand, int from) {
  // An out-of-range start leaves the hand unsorted.
  if (from < 0 || from >= kHandSlots) return;
  std::sort(hand.begin() + from, hand.end());
}

int discard_count(const Discards& discards) {
  int n = 0;
  while (n < kDiscardSlots && discards[n] != kEndOfList) ++n;
  return n;
}

bool discarded_kind(const Discards& discards, int kind) {
  const int n = discard_count(discards);
  for (int i = 0; i < n; ++i) {
    if (kind_of(discards[i]) == kind) return true;
  }
  return false;
}

}  // namespace vostel
