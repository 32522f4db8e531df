#include "mahjong/computer.h"

#include "mahjong/evaluation.h"
#include "mahjong/shape.h"

namespace vostel {
namespace {

// Every uncalled slot gets a real tile of its planned kind, kept-back tiles first.
void fill_plan_tiles(MahjongGame& g, int32_t c) {
  for (int s = 0; s < kHandSlots; ++s) {
    if (g.com_calls[c][s] == kInHand) {
      g.plan_tiles[c][s] = wall_take_kind(g.wall, g.plan[c][s], Take::kPreferReserved);
    }
  }
}

// How good a wait the plan gives without slot s: more waiting kinds are better, a furiten wait
// or one on `avoid` far worse. Leaves the hand showing that wait.
int32_t wait_score(MahjongGame& g, int32_t c, int s, int avoid) {
  maj_com_show_plan(g, c);
  HandSlots& hand = g.com_hand[c];
  hand[s] = kEmptySlot;
  sort_from(hand, called_slots(g.com_calls[c]));
  HandEval eval;
  eval.hand = hand;
  eval.call_flags = g.com_calls[c];
  const int32_t n = hand_waits(eval);
  int32_t score = n;
  bool furiten = false;
  for (int32_t i = 0; i < n; ++i) {
    if (discarded_kind(g.com_discards[c], eval.waits[i])) furiten = true;
    if (eval.waits[i] == avoid) score -= 10;
  }
  return furiten ? score - 10 : score;
}

}  // namespace

bool plan_available(const MahjongGame& g, int32_t c) {
  KindCounts left = g.wall.unseen;
  for (int s = 0; s < kHandSlots; ++s) {
    if (g.com_calls[c][s] != kInHand) continue;
    const int k = g.plan[c][s];
    if (!is_valid_kind(k) || --left[k] < 0) return false;
  }
  return true;
}

void maj_com_show_plan(MahjongGame& g, int32_t c) {
  if (g.waiting[c] != 0) {
    g.com_hand[c] = g.plan_tiles[c];
    g.com_calls[c] = g.plan_tile_calls[c];
    return;
  }
  for (int s = 0; s < kHandSlots; ++s) {
    if (g.com_calls[c][s] != kInHand) continue;
    const int k = g.plan[c][s];
    g.com_hand[c][s] = is_valid_kind(k) ? k * 10 : kEmptySlot;
  }
}

int32_t maj_com_complete(MahjongGame& g, int32_t c) {
  if (!plan_available(g, c)) return 0;
  fill_plan_tiles(g, c);
  g.com_hand[c] = g.plan_tiles[c];
  return 1;
}

int32_t maj_com_to_tenpai(MahjongGame& g, RandomSource& rng, int32_t c, int32_t tile) {
  const int k = called_slots(g.com_calls[c]);
  if (k >= kHandSlots || !plan_available(g, c)) return 0;
  fill_plan_tiles(g, c);
  const int avoid = kind_of(tile);
  const int first = k + roll(rng, kHandSlots - k);
  const int32_t first_score = wait_score(g, c, first, avoid);
  const int second = k + roll(rng, kHandSlots - k);
  const int32_t second_score = wait_score(g, c, second, avoid);
  const int s = second_score > first_score ? second : first;
  HandSlots& plan = g.plan_tiles[c];
  wall_return(g.wall, plan[s], rng);
  plan[s] = plan[kWinSlot];
  plan[kWinSlot] = kEmptySlot;
  g.com_hand[c] = plan;
  return 1;
}

int32_t maj_com_discard_slot(MahjongGame& g, RandomSource& rng, int32_t c) {
  const int d = discard_count(g.com_discards[c]);
  // Early in a hand a computer sorts its hand out; later it mostly lets drawn tiles go.
  const int32_t from_hand = d <= 3 ? 100 : d <= 6 ? 70 : d <= 13 ? 55 : d <= 17 ? 40 : 30;
  if (roll(rng, 100) >= from_hand) return kWinSlot;
  const int k = called_slots(g.com_calls[c]);
  if (k >= kWinSlot) return kWinSlot;
  return k + roll(rng, kWinSlot - k);
}

int32_t evaluate_com_draw(MahjongGame& g, int32_t c, int32_t tile) {
  HandSlots& hand = g.com_hand[c];
  const int32_t kept = hand[kWinSlot];
  hand[kWinSlot] = tile;
  HandEval eval = eval_context(g, c);
  eval.self_draw = 1;  // a drawn tile wins by self-draw
  const int32_t points = hand_evaluate(eval, g.rules);
  hand[kWinSlot] = kept;
  return points;
}

}  // namespace vostel
