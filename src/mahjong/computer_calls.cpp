// A computer's pon and chi on the last discard. A computer calls only groups its plan marks as
// callable, only when it is not waiting and has not discarded that kind itself, and only while
// the wall still holds the other tiles of the group; calling moves it along its plan.
#include <algorithm>

#include "mahjong/calls.h"
#include "mahjong/computer.h"

namespace vostel {
namespace {

constexpr int32_t kReadyProgress = 15;  // a fourth group makes the hand ready to complete

// The favoured computer may count and take the tiles kept back for it; the others may not.
int32_t tiles_left(const MahjongGame& g, int32_t c, int kind) {
  return c == g.favoured ? g.wall.unseen[kind] : g.wall.live[kind];
}

int32_t take_for(MahjongGame& g, int32_t c, int kind) {
  return wall_take_kind(g.wall, kind,
                        c == g.favoured ? Take::kPreferReserved : Take::kUnreservedOnly);
}

// Moves the planned group at `from` to `to` (to <= from); the entries between move back by three.
void move_planned_group(HandSlots& slots, int from, int to) {
  std::rotate(slots.begin() + to, slots.begin() + from, slots.begin() + from + kGroupSlots);
}

void move_plan_group(MahjongGame& g, int32_t c, int from, int to) {
  move_planned_group(g.plan[c], from, to);
  move_planned_group(g.plan_calls[c], from, to);
}

// What every call checks first: the discard is a tile, the computer is not waiting and has not
// let that kind go itself.
int claimable_kind(const MahjongGame& g, int32_t c) {
  const int d = kind_of(g.last_discard);
  if (!is_valid_kind(d) || g.waiting[c] != 0 || discarded_kind(g.com_discards[c], d)) return -1;
  return d;
}

bool may_call(const MahjongGame& g, int32_t c) {
  return g.will_call[c] != 0 && g.com_calls[c][kMaxCalledGroups * kGroupSlots - 1] == kInHand;
}

// The called slots so far; the group about to be called must fit behind them.
int group_start(const MahjongGame& g, int32_t c) {
  const int b = called_slots(g.com_calls[c]);
  return b + kGroupSlots <= kMaxCalledGroups * kGroupSlots ? b : -1;
}

// Whether the plan holds the group kinds `first`, `first + step`, `first + 2 * step` from slot
// `from` on (scripts may have changed the plan since it was made).
bool plan_group_at(const MahjongGame& g, int32_t c, int from, int first, int step) {
  if (from < 0 || from + kGroupSlots > kHandSlots) return false;
  for (int i = 0; i < kGroupSlots; ++i) {
    if (g.plan[c][from + i] != first + step * i) return false;
  }
  return true;
}

void note_fourth_group(MahjongGame& g, int32_t c, int b) {
  if (b == (kMaxCalledGroups - 1) * kGroupSlots) g.progress[c] = kReadyProgress;
}

}  // namespace

int32_t maj_com_pon(MahjongGame& g, RandomSource& rng, int32_t c) {
  const int d = claimable_kind(g, c);
  if (d < 0) return 0;
  int f = -1;
  for (int s = 0; s < kHandSlots && f < 0; ++s) {
    if (g.com_calls[c][s] == kInHand && g.plan_calls[c][s] == kPon && g.plan[c][s] == d) f = s;
  }
  if (f < 0 || !may_call(g, c) || !plan_group_at(g, c, f, d, 0)) return 0;
  if (half_the_time(rng)) g.progress[c] = wrapping_add(g.progress[c], 1);
  if (tiles_left(g, c, d) <= 1) return 0;
  const int b = group_start(g, c);
  if (b < 0) return 0;
  note_fourth_group(g, c, b);
  HandSlots& hand = g.com_hand[c];
  hand[b] = g.last_discard;
  hand[b + 1] = take_for(g, c, d);
  hand[b + 2] = take_for(g, c, d);
  for (int i = 0; i < kGroupSlots; ++i) g.com_calls[c][b + i] = kPon;
  move_plan_group(g, c, f, b);
  for (int s = 0; s < b + kGroupSlots; ++s) {
    g.plan_tiles[c][s] = hand[s];
    g.plan_tile_calls[c][s] = g.com_calls[c][s];
  }
  const int offset = computer_claim_offset(player_count(g), c, g.last_discarder);
  for (int i = 0; i < kGroupSlots; ++i) g.com_claimed[c][b + i] = i == offset ? 1 : 0;
  return 1;
}

int32_t maj_com_chi(MahjongGame& g, RandomSource& rng, int32_t c) {
  const int d = claimable_kind(g, c);
  if (d < 0 || !is_suit_kind(d)) return 0;
  int found = -1;
  int middle = -1;
  for (int s = 0; s < kHandSlots; ++s) {
    const int32_t flag = g.plan_calls[c][s];
    if (g.com_calls[c][s] != kInHand || g.plan[c][s] != d || flag < 1 || flag > 3) continue;
    if (found < 0) found = s;
    if (flag == 2 && middle < 0) middle = s;
  }
  const int at = middle >= 0 ? middle : found;
  if (at < 0 || !may_call(g, c)) return 0;
  const int f = g.plan_calls[c][at];
  const int first_kind = d - (f - 1);  // the sequence is first_kind .. first_kind + 2
  const int from = at - (f - 1);
  if (!plan_group_at(g, c, from, first_kind, 1)) return 0;
  if (half_the_time(rng)) g.progress[c] = wrapping_add(g.progress[c], 1);
  for (int i = 0; i < kGroupSlots; ++i) {
    const int k = first_kind + i;
    if (k != d && (!is_suit_kind(k) || tiles_left(g, c, k) < 1)) return 0;
  }
  const bool calls = g.will_call[c] == 2 ? roll(rng, 2) == 0 : roll(rng, 4) == 0;
  const int b = group_start(g, c);
  if (!calls || b < 0 || from < b) return 0;
  note_fourth_group(g, c, b);
  move_plan_group(g, c, from, b);
  bool claimed = false;
  for (int i = 0; i < kGroupSlots; ++i) {
    const int slot = b + i;
    const int k = g.plan[c][slot];
    const bool takes_discard = k == d && !claimed;
    claimed = claimed || takes_discard;
    const int32_t tile = takes_discard ? g.last_discard : take_for(g, c, k);
    g.com_hand[c][slot] = g.plan_tiles[c][slot] = tile;
    g.com_calls[c][slot] = g.plan_tile_calls[c][slot] = kChi + i;
    g.com_claimed[c][slot] = takes_discard ? 1 : 0;
  }
  return 1;
}

}  // namespace vostel
