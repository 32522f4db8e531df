#include "mahjong/plan.h"

#include <algorithm>
#include <array>

namespace vostel {
namespace {

// Where the progress counter starts above its random part, by difficulty 0..4.
constexpr std::array<int32_t, 5> kProgressBase = {0, 1, 2, 3, 5};

// The playing computers, the one with the highest roll first (a tie keeps the lower number
// first); each rolls below four times its strength, a strength below 1 counting as 1.
std::array<int32_t, kComputers> favoured_order(const MahjongGame& g, RandomSource& rng, int32_t n) {
  std::array<int32_t, kComputers> order = {0, 1, 2};
  if (n < 2) return order;
  std::array<int64_t, kComputers> rolls{};
  for (int32_t c = 0; c < n; ++c) {
    rolls[c] = rng.next() % (4 * static_cast<int64_t>(std::max(g.strength[c], 1)));
  }
  std::stable_sort(order.begin(), order.begin() + n,
                   [&rolls](int32_t a, int32_t b) { return rolls[a] > rolls[b]; });
  return order;
}

int32_t starting_progress(const MahjongGame& g, RandomSource& rng) {
  const int32_t r = roll(rng, 3) + 4;
  if (g.survival != 0 || player_count(g) == 2) return r;
  return kProgressBase[std::clamp(g.difficulty, 0, 4)] + r;
}

}  // namespace

PlanDraft plan_draft(int32_t players) {
  PlanDraft d;
  d.remaining = wall_composition(players);
  return d;
}

void maj_plan_com_hands(MahjongGame& g, RandomSource& rng) {
  const int32_t players = player_count(g);
  const int32_t n = computers_playing(g);
  const std::array<int32_t, kComputers> order = favoured_order(g, rng, n);
  g.favoured = order[0];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = order[i];
    PlanDraft draft = plan_draft(players);
    g.progress[c] = starting_progress(g, rng);
    plan_for_level(draft, g.level[c], players, rng);
    if (c == g.favoured) {
      for (const int32_t k : draft.kinds) {
        if (is_valid_kind(k)) wall_reserve_kind(g.wall, k);
      }
    }
    g.plan[c] = draft.kinds;
    g.plan_calls[c] = draft.calls;
    g.will_riichi[c] = draft.riichi;
    g.will_call[c] = draft.calls_allowed;
    g.waiting[c] = 0;
    // The real tiles come with the calls and the completion; none from an earlier hand remain.
    g.plan_tiles[c].fill(kEmptySlot);
    g.plan_tile_calls[c].fill(kInHand);
  }
}

}  // namespace vostel
