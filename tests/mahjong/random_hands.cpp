/*
 * Builds random complete hands for property tests by drawing until the draw is valid. pick_sets
 * draws a pair and four sets, and it fails as soon as any kind would pass four tiles.
 * random_complete_hand repeats the draw until it succeeds. It then lays the called groups first,
 * the other tiles sorted, and one in-hand tile in the winning slot. disturb_hand replaces one or
 * two tiles after the called groups.
 */
#include "mahjong/random_hands.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vostel::test {
namespace {

struct Set {
  int kind;
  bool run;
  int32_t call;  // kInHand when the set stays in hand
};

// With a suit bias, three draws in four give rank 1 to 9 of that suit. Otherwise kinds 1 to 37 are
// drawn until is_valid_kind accepts one.
int random_kind(std::mt19937& rng, int suit_bias) {
  // Half of the hands keep to one suit and the honours, so several readings are common.
  if (suit_bias >= 0 && rng() % 4 != 0) return suit_bias * 10 + 1 + static_cast<int>(rng() % 9);
  for (;;) {
    const int k = 1 + static_cast<int>(rng() % 37);
    if (is_valid_kind(k)) return k;
  }
}

bool pick_sets(std::mt19937& rng, bool calls, int& pair, std::array<Set, 4>& sets) {
  std::array<int, kKindCount> used{};
  const int bias = rng() % 2 ? static_cast<int>(rng() % 3) : -1;
  pair = random_kind(rng, bias);
  used[pair] += 2;
  // The first `called` sets, zero to four of them, become called groups.
  const int called = calls ? static_cast<int>(rng() % 5) : 0;
  for (int i = 0; i < 4; ++i) {
    Set& s = sets[i];
    s.kind = random_kind(rng, bias);
    // A run starts at rank 7 or lower so its three kinds stay in the suit: 27 covers 7s, 8s and
    // 9s.
    s.run = is_suit_kind(s.kind) && s.kind % 10 <= 7 && rng() % 2 == 0;
    s.call = kInHand;
    if (i < called) {
      const int32_t triplet_calls[] = {kPon, kOpenKan, kClosedKan};
      s.call = s.run ? kChi : triplet_calls[rng() % 3];
    }
    // A kan counts all four tiles toward the limit, even though only three of them get slots.
    const int tiles = is_kan_flag(s.call) ? 4 : 3;
    if (s.run) {
      for (int d = 0; d < 3; ++d) {
        if (++used[s.kind + d] > 4) return false;
      }
    } else if ((used[s.kind] += tiles) > 4) {
      return false;
    }
  }
  return true;
}

}  // namespace

HandEval random_complete_hand(std::mt19937& rng, bool calls) {
  int pair = 0;
  std::array<Set, 4> sets{};
  while (!pick_sets(rng, calls, pair, sets)) {
  }
  HandEval eval;
  eval.own_wind = 1;
  std::array<int, kKindCount> copies{};
  int slot = 0;
  std::vector<int> in_hand = {pair, pair};
  for (const Set& s : sets) {
    for (int d = 0; d < 3; ++d) {
      const int kind = s.run ? s.kind + d : s.kind;
      if (s.call == kInHand) {
        in_hand.push_back(kind);
        continue;
      }
      eval.hand[slot] = kind * 10 + copies[kind]++;
      eval.call_flags[slot++] = s.call == kChi ? kChi + d : s.call;
    }
    // Bumps the copy counter for the kan's unplaced fourth tile, so later codes of that kind stay
    // distinct.
    if (is_kan_flag(s.call)) ++copies[s.kind];
  }
  // The winning tile is drawn only from the in-hand tiles, never from a called group.
  const size_t win = rng() % in_hand.size();
  const int win_kind = in_hand[win];
  in_hand.erase(in_hand.begin() + static_cast<std::ptrdiff_t>(win));
  std::sort(in_hand.begin(), in_hand.end());
  for (const int kind : in_hand) eval.hand[slot++] = kind * 10 + copies[kind]++;
  eval.hand[kWinSlot] = win_kind * 10 + copies[win_kind]++;
  return eval;
}

void disturb_hand(std::mt19937& rng, HandEval& eval, bool unused_kinds) {
  int first = 0;
  while (first < kWinSlot && eval.call_flags[first] != kInHand) ++first;
  const int changes = 1 + static_cast<int>(rng() % 2);
  for (int i = 0; i < changes; ++i) {
    // The range runs from the first in-hand slot through the last hand slot, so the winning tile
    // can be replaced too. The sort below stops before kWinSlot and leaves it in place.
    const int slot = first + static_cast<int>(rng() % static_cast<unsigned>(kHandSlots - first));
    const int kinds_unused[] = {0, 10, 20, 30, 38, 39};
    const int kind = unused_kinds && rng() % 2 ? kinds_unused[rng() % 6] : random_kind(rng, -1);
    eval.hand[slot] = kind * 10 + 3;
  }
  std::sort(eval.hand.begin() + first, eval.hand.begin() + kWinSlot);
}

}  // namespace vostel::test
