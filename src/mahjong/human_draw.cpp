// The human's draw, biased by luck and unluck: a lucky draw keeps the best of five candidates
// for the human's hand, an unlucky one the worst.
#include <array>

#include "mahjong/dealing.h"
#include "mahjong/evaluation.h"

namespace vostel {
namespace {

constexpr int kCandidates = 5;

TileCounts count_all_slots(const HandSlots& hand) {
  TileCounts c;
  for (const int32_t code : hand) {
    if (code >= 1 && code <= 379) ++c.n[code / 10];
  }
  return c;
}

int orphans_present(const TileCounts& c) {
  int n = 0;
  for (int k = 1; k < kKindCount; ++k) {
    if (is_orphan_kind(k) && c.n[k] > 0) ++n;
  }
  return n;
}

// How much a suit tile of kind k (number n) fits tiles already held.
int suit_fit(const TileCounts& c, int k) {
  const int n = k % 10;
  auto at = [&c](int kind) { return static_cast<int>(c.n[kind]); };
  int s = 2 * at(k);
  if (n > 1) s += 2 * at(k - 1);
  if (n != 9) s += 2 * at(k + 1);
  if (n > 2) s += 2 * at(k - 2);
  if (n < 8) s += 2 * at(k + 2);
  if (n > 3) s += at(k - 3);
  if (n < 7) s += at(k + 3);
  if (at(k) == 0 && at(k - 1) != 0 && at(k + 1) != 0) s += 5;
  const int suit = k - n;
  for (int odd = 1; odd <= 9; odd += 2) {
    if (at(suit + odd) > 0) ++s;
  }
  return s;
}

// A winning tile scores above every other; otherwise how well the tile fits the hand.
int32_t score_for_human(MahjongGame& g, const TileCounts& counts, int32_t tile) {
  const int32_t kept = g.my_hand[kWinSlot];
  g.my_hand[kWinSlot] = tile;
  HandEval eval = eval_context(g, kHuman);
  eval.self_draw = 1;  // a drawn tile wins by self-draw
  const int32_t points = hand_evaluate(eval, g.rules);
  g.my_hand[kWinSlot] = kept;
  if (points != 0) return 1000 + points;
  const int k = kind_of(tile);
  if (is_honour_kind(k)) return 5 * counts.n[k] + orphans_present(counts);
  return is_suit_kind(k) ? suit_fit(counts, k) : 0;
}

int32_t biased_draw(MahjongGame& g, RandomSource& rng, bool lucky) {
  const TileCounts counts = count_all_slots(g.my_hand);
  std::array<int32_t, kCandidates> candidates{};
  const int n = draw_candidates(g.wall, candidates.data(), kCandidates);
  if (n == 0) return kEndOfList;
  int kept = 0;
  int32_t kept_score = score_for_human(g, counts, candidates[0]);
  for (int i = 1; i < n; ++i) {
    const int32_t s = score_for_human(g, counts, candidates[i]);
    if (lucky ? s > kept_score : s < kept_score) {
      kept = i;
      kept_score = s;
    }
  }
  return_candidates(g.wall, rng, candidates.data(), n, kept);
  return candidates[kept];
}

}  // namespace

int32_t maj_my_draw(MahjongGame& g, RandomSource& rng) {
  if (roll(rng, 460) < 4LL * g.my_luck) return biased_draw(g, rng, true);
  if (roll(rng, 460) < 4LL * g.my_unluck) return biased_draw(g, rng, false);
  return wall_draw(g.wall);
}

}  // namespace vostel
