// A computer's draw. A waiting computer may fish for its winning tile among a few candidates, by
// its luck; one that is not waiting gets the candidate that least fits its plan, so that its
// discards do not give the plan away.
#include <array>

#include "mahjong/computer.h"
#include "mahjong/dealing.h"
#include "mahjong/evaluation.h"

namespace vostel {
namespace {

constexpr int kCandidates = 4;
constexpr int kRiggedLevel = 20;  // never draws a tile the human could win on

// Chance in 400 steps: true with probability 4 * value / 400.
bool chance_400(RandomSource& rng, int32_t value) { return roll(rng, 400) < 4LL * value; }

int32_t fishing_draw(MahjongGame& g, RandomSource& rng, int32_t c) {
  maj_com_show_plan(g, c);
  std::array<int32_t, kCandidates> candidates{};
  const int n = draw_candidates(g.wall, candidates.data(), kCandidates);
  int kept = -1;
  int32_t best = 1;  // a win scores more than this
  for (int i = 0; i < n; ++i) {
    const int32_t points = evaluate_com_draw(g, c, candidates[i]);
    if (points > best) {
      kept = i;
      best = points;
    }
  }
  g.com_hand[c][kWinSlot] = kEmptySlot;
  return_candidates(g.wall, rng, candidates.data(), n, kept);
  return kept >= 0 ? candidates[kept] : wall_draw(g.wall);
}

// The plan's kinds twice, and the kinds the computer just let go once.
KindCounts plan_weights(const MahjongGame& g, int32_t c) {
  KindCounts w{};
  for (const int32_t k : g.plan[c]) {
    if (is_valid_kind(k)) w[k] += 2;
  }
  const Discards& discards = g.com_discards[c];
  const int n = discard_count(discards);
  for (int i = n > 3 ? n - 3 : 0; i < n; ++i) {
    const int k = kind_of(discards[i]);
    if (is_valid_kind(k)) ++w[k];
  }
  return w;
}

}  // namespace

int32_t com_draw_usefulness(const KindCounts& w, int k, int32_t players) {
  if (players == 3 && is_character_kind(k)) return w[k] * 15 - 3;
  if (is_honour_kind(k)) return w[k] * 15 + (is_dragon_kind(k) ? 1 : 0);
  if (!is_suit_kind(k)) return 0;
  static constexpr int32_t kCentre[10] = {0, 0, 1, 2, 3, 3, 3, 2, 1, 0};
  const int n = k % 10;
  int32_t v = kCentre[n] + 2 * w[k];
  if (n > 1) v += w[k - 1];
  if (n != 9) v += w[k + 1];
  const int suit = k - n;
  for (int i = 1; i <= 9; ++i) {
    if (w[suit + i] != 0) ++v;
  }
  return v;
}

namespace {

// Whether the human would win on the tile if it were discarded now.
bool human_wins_on(MahjongGame& g, int32_t tile) {
  const int32_t kept = g.my_hand[kWinSlot];
  g.my_hand[kWinSlot] = tile;
  HandEval eval = eval_context(g, kHuman);
  eval.self_draw = 0;
  const bool wins = hand_evaluate(eval, g.rules) != 0;
  g.my_hand[kWinSlot] = kept;
  return wins;
}

// The next plain draw; at the rigged level a tile the human could win on goes back and is
// drawn again, at most once for every other tile the wall still holds.
int32_t candidate_draw(MahjongGame& g, RandomSource& rng, int32_t c) {
  int32_t tile = wall_draw(g.wall);
  if (g.level[c] != kRiggedLevel) return tile;
  for (int32_t others = wall_left(g.wall); others > 0 && tile != kEndOfList; --others) {
    if (!human_wins_on(g, tile)) break;
    wall_return(g.wall, tile, rng);
    tile = wall_draw(g.wall);
  }
  return tile;
}

int32_t safe_draw(MahjongGame& g, RandomSource& rng, int32_t c) {
  const KindCounts w = plan_weights(g, c);
  std::array<int32_t, kCandidates> candidates{};
  int n = 0;
  while (n < kCandidates) {
    const int32_t tile = candidate_draw(g, rng, c);
    if (tile == kEndOfList) break;
    candidates[n++] = tile;
  }
  if (n == 0) return kEndOfList;
  int kept = 0;
  int32_t kept_score = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t score =
        com_draw_usefulness(w, kind_of(candidates[i]), player_count(g)) + roll(rng, 4);
    if (i == 0 || score < kept_score) {
      kept = i;
      kept_score = score;
    }
  }
  return_candidates(g.wall, rng, candidates.data(), n, kept);
  return candidates[kept];
}

}  // namespace

int32_t maj_com_draw(MahjongGame& g, RandomSource& rng, int32_t c) {
  if (g.waiting[c] == 0) return safe_draw(g, rng, c);
  // Unluck keeps a computer from trying at all; luck decides whether it fishes.
  if (roll(rng, 400) <= 4LL * g.com_unluck[c]) return wall_draw(g.wall);
  if (!chance_400(rng, g.com_luck[c])) return wall_draw(g.wall);
  return fishing_draw(g, rng, c);
}

}  // namespace vostel
