#include "mahjong/calls.h"

#include <array>
#include <optional>
#include <utility>

#include "mahjong/evaluation.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

// A player's hand as a call changes it, written back only when the call succeeds.
struct HandCopy {
  HandSlots hand;
  HandSlots calls;
  HandSlots claimed;
};

HandCopy copy_of(const Player& p) { return {p.hand, p.calls, p.claimed}; }

void commit(const HandCopy& h, Player& p) {
  p.hand = h.hand;
  p.calls = h.calls;
  p.claimed = h.claimed;
}

// Brings the first tile of the kind at or after the slot into it; false when there is none.
bool pull_kind(HandSlots& hand, int slot, int kind) {
  for (int j = slot; j < kHandSlots; ++j) {
    if (kind_of(hand[j]) == kind) {
      std::swap(hand[slot], hand[j]);
      return true;
    }
  }
  return false;
}

void mark_claim(HandSlots& claimed, int group, int offset) {
  for (int i = 0; i < kGroupSlots; ++i) claimed[group + i] = 0;
  if (offset >= 0 && offset < kGroupSlots) claimed[group + offset] = 1;
}

int claim_offset(const MahjongGame& g, int32_t p) {
  const int32_t n = player_count(g);
  return p == kHuman ? human_claim_offset(n, g.last_discarder)
                     : computer_claim_offset(n, p, g.last_discarder);
}

// Room for one more group after the called ones.
bool room_for_group(int b) { return b + kGroupSlots <= kMaxCalledGroups * kGroupSlots; }

int kan_groups(const HandSlots& calls) {
  int n = 0;
  for (int g = 0; g < kMaxCalledGroups * kGroupSlots; g += kGroupSlots) {
    if (is_kan_flag(calls[g])) ++n;
  }
  return n;
}

// The start of the called pon of the kind, or -1.
int pon_of_kind(const HandCopy& h, int kind) {
  for (int g = 0; g < kMaxCalledGroups * kGroupSlots; g += kGroupSlots) {
    if (h.calls[g] == kPon && kind_of(h.hand[g]) == kind) return g;
  }
  return -1;
}

// Takes every tile of the kind out of the slots from `from` on; how many there were.
int take_out(HandSlots& hand, int from, int kind) {
  int n = 0;
  for (int j = from; j < kHandSlots; ++j) {
    if (kind_of(hand[j]) == kind) {
      hand[j] = kEmptySlot;
      ++n;
    }
  }
  return n;
}

int count_from(const HandSlots& hand, int from, int kind) {
  int n = 0;
  for (int j = from; j < kHandSlots; ++j) n += kind_of(hand[j]) == kind ? 1 : 0;
  return n;
}

void set_kan_codes(HandCopy& h, int group, int kind, int32_t flag) {
  for (int i = 0; i < kGroupSlots; ++i) {
    h.hand[group + i] = kind * 10 + i;
    h.calls[group + i] = flag;
  }
}

// A kan on the copy. `claim` is the marker offset of an open kan on a discard. Nothing when the
// hand cannot make it.
struct KanMade {
  bool closed = false;
};
std::optional<KanMade> make_kan(HandCopy& h, int kind, bool on_discard, int claim) {
  const int b = called_slots(h.calls);
  const int pon = pon_of_kind(h, kind);
  if (pon >= 0 && !on_discard) {
    // The fourth tile joins the pon.
    if (take_out(h.hand, b, kind) == 0) return std::nullopt;
    set_kan_codes(h, pon, kind, kOpenKan);
    sort_from(h.hand, b);
    return KanMade{false};
  }
  if (count_from(h.hand, b, kind) < 4 || !room_for_group(b)) return std::nullopt;
  take_out(h.hand, b, kind);
  sort_from(h.hand, b);
  // The rest of the hand moves back behind the new group; four tiles left it, so none is lost.
  for (int j = kHandSlots - 1; j >= b + kGroupSlots; --j) h.hand[j] = h.hand[j - kGroupSlots];
  set_kan_codes(h, b, kind, on_discard ? kOpenKan : kClosedKan);
  mark_claim(h.claimed, b, on_discard ? claim : -1);
  sort_from(h.hand, b + kGroupSlots);
  return KanMade{!on_discard};
}

// Kinds the thirteen tiles of the hand wait on, as a bit set.
uint64_t wait_set(const HandCopy& h) {
  HandEval eval;
  eval.hand = h.hand;
  eval.call_flags = h.calls;
  const int32_t n = hand_waits(eval);
  uint64_t set = 0;
  for (int32_t i = 0; i < n; ++i) set |= uint64_t{1} << eval.waits[i];
  return set;
}

// Tiles of the kind in slots 0..12 that are in hand or in a pon.
int kan_candidates(const MahjongGame& g, int kind) {
  int n = 0;
  for (int j = 0; j < kWinSlot; ++j) {
    const bool open_or_in_hand = g.my_calls[j] == kInHand || g.my_calls[j] == kPon;
    if (open_or_in_hand && kind_of(g.my_hand[j]) == kind) ++n;
  }
  return n;
}

bool four_of_a_kind(const MahjongGame& g) {
  std::array<int, kKindCount> n{};
  for (int j = 0; j < kHandSlots; ++j) {
    const int k = kind_of(g.my_hand[j]);
    const bool open_or_in_hand = g.my_calls[j] == kInHand || g.my_calls[j] == kPon;
    if (k >= 0 && open_or_in_hand && ++n[k] == 4) return true;
  }
  return false;
}

}  // namespace

int human_claim_offset(int32_t players, int32_t discarder) {
  if (players == 2) return 1;
  if (players == 3) return discarder != 0 ? 0 : 2;
  return discarder >= 0 && discarder <= 2 ? 2 - discarder : -1;
}

int computer_claim_offset(int32_t players, int32_t computer, int32_t discarder) {
  if (players == 2) return 1;
  // Indexed by computer, then discarder 0, 1, 2 and the human.
  static constexpr int kThree[2][4] = {{-1, 2, -1, 0}, {0, -1, -1, 2}};
  static constexpr int kFour[3][4] = {{-1, 2, 1, 0}, {0, -1, 2, 1}, {1, 0, -1, 2}};
  if (discarder < 0 || discarder > kHuman) return -1;
  if (players == 3) return computer >= 0 && computer < 2 ? kThree[computer][discarder] : -1;
  return is_computer(computer) ? kFour[computer][discarder] : -1;
}

int32_t maj_pon(MahjongGame& g, int32_t p, int32_t tile) {
  const int kind = kind_of(tile);
  Player pl = player(g, p);
  HandCopy h = copy_of(pl);
  const int b = called_slots(h.calls);
  if (!is_valid_kind(kind) || !room_for_group(b)) return 0;
  h.hand[kWinSlot] = tile;
  for (int i = 0; i < kGroupSlots; ++i) {
    if (!pull_kind(h.hand, b + i, kind)) return 0;
    h.calls[b + i] = kPon;
  }
  mark_claim(h.claimed, b, claim_offset(g, p));
  sort_from(h.hand, b + kGroupSlots);
  commit(h, pl);
  return 1;
}

int32_t maj_chi(MahjongGame& g, int32_t p, int32_t tile, int32_t first_kind) {
  const int kind = kind_of(tile);
  const int k = first_kind;
  Player pl = player(g, p);
  HandCopy h = copy_of(pl);
  const int b = called_slots(h.calls);
  const bool sequence = is_suit_kind(k) && k % 10 <= 7;
  if (!sequence || kind < k || kind > k + 2 || !room_for_group(b)) return 0;
  h.hand[kWinSlot] = h.hand[b];
  h.hand[b] = tile;
  for (int i = 0; i < kGroupSlots; ++i) {
    if (!pull_kind(h.hand, b + i, k + i)) return 0;
    h.calls[b + i] = kChi + i;
    h.claimed[b + i] = k + i == kind ? 1 : 0;
  }
  sort_from(h.hand, b + kGroupSlots);
  commit(h, pl);
  return 1;
}

int32_t maj_kan(MahjongGame& g, int32_t p, int32_t tile) {
  const int kind = kind_of(tile);
  if (!is_valid_kind(kind)) return 0;
  Player pl = player(g, p);
  HandCopy h = copy_of(pl);
  const bool on_discard = h.hand[kWinSlot] == kEmptySlot;
  if (on_discard) h.hand[kWinSlot] = tile;
  const int had_kans = kan_groups(h.calls);
  const int claim = human_claim_offset(player_count(g), g.last_discarder);
  const std::optional<KanMade> made = make_kan(h, kind, on_discard, claim);
  if (!made) return 0;
  commit(h, pl);
  g.after_kan = 1;
  if (g.kan_count != -1)
    g.kan_count = g.kan_count == 3 && had_kans == 3 ? -1 : wrapping_add(g.kan_count, 1);
  return made->closed ? 1 : 0;
}

int32_t maj_can_kan(MahjongGame& g, int32_t any_kind) {
  if (g.last_tile != 0 || g.kan_count == -1) return 0;
  const int d = kind_of(g.my_hand[kWinSlot]);
  if (g.my_riichi != 0) {
    if (!is_valid_kind(d) || kan_candidates(g, d) != 3) return 0;
    HandCopy after{g.my_hand, g.my_calls, g.my_claimed};
    const uint64_t before = wait_set(after);
    if (!make_kan(after, d, false, -1)) return 0;
    return wait_set(after) == before ? 1 : 0;
  }
  if (any_kind != 0) return four_of_a_kind(g) ? 1 : 0;
  return is_valid_kind(d) && kan_candidates(g, d) == 3 ? 1 : 0;
}

int32_t maj_can_riichi(MahjongGame& g) {
  g.riichi_slots.fill(0);
  if (g.my_riichi != 0) return 0;
  bool open = false;
  bool marked = false;
  for (int s = 0; s < kHandSlots; ++s) {
    if (g.my_calls[s] > 0) open = true;
    if (g.my_calls[s] != kInHand || !is_tile_code(g.my_hand[s])) continue;
    HandEval eval;
    eval.call_flags = g.my_calls;
    for (int j = 0, out = 0; j < kHandSlots; ++j) {
      if (j != s) eval.hand[out++] = g.my_hand[j];
    }
    eval.hand[kWinSlot] = kEmptySlot;
    if (hand_waits(eval) > 0) {
      g.riichi_slots[s] = 1;
      marked = true;
    }
  }
  return !open && marked ? 1 : 0;
}

}  // namespace vostel
