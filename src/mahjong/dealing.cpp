#include "mahjong/dealing.h"

#include <array>

namespace vostel {
namespace {

// The draws of a whole hand: the wall less the dead wall and the dealt hands.
int32_t draws_per_hand(int32_t players) {
  if (players == 2) return 40;
  return players == 3 ? 55 : 70;
}

// Appends at the list's first end mark; false when the list is full.
bool append_indicator(std::array<int32_t, kDoraSlots>& list, int32_t tile) {
  for (int32_t& entry : list) {
    if (entry == kEndOfList) {
      entry = tile;
      return true;
    }
  }
  return false;
}

bool has_room(const std::array<int32_t, kDoraSlots>& list) {
  for (const int32_t entry : list) {
    if (entry == kEndOfList) return true;
  }
  return false;
}

struct DoraSkill {
  int32_t computer = -1;  // -1: no computer has the skill
  int tries = 0;          // extra candidates
};

// The later of several skilled computers counts, except that level 33 ends the search at once.
DoraSkill dora_skill(const MahjongGame& g) {
  DoraSkill skill;
  for (int32_t c = 0; c < computers_playing(g); ++c) {
    if (g.level[c] == 41) skill = {c, 4};
    if (g.level[c] == 24) skill = {c, 6};
    if (g.level[c] == 33) return {c, 9};
  }
  return skill;
}

// How well the indicator suits the plan: plan kinds one above the indicator's kind.
int indicator_score(const HandSlots& plan, int32_t tile) {
  const int kind = kind_of(tile);
  int n = 0;
  for (const int32_t k : plan) {
    if (kind >= 0 && k == kind + 1) ++n;
  }
  return n;
}

int32_t draw_indicator(MahjongGame& g, RandomSource& rng) {
  const DoraSkill skill = dora_skill(g);
  int32_t best = wall_draw(g.wall);
  if (skill.computer < 0 || best == kEndOfList) return best;
  const HandSlots& plan = g.plan[skill.computer];
  int best_score = indicator_score(plan, best);
  for (int i = 0; i < skill.tries; ++i) {
    const int32_t other = wall_draw(g.wall);
    if (other == kEndOfList) break;
    const int score = indicator_score(plan, other);
    if (score > best_score) {
      wall_return(g.wall, best, rng);
      best = other;
      best_score = score;
    } else {
      wall_return(g.wall, other, rng);
    }
  }
  return best;
}

}  // namespace

void maj_build_wall(MahjongGame& g, RandomSource& rng) {
  wall_build(g.wall, player_count(g), rng);
  g.draws_left = draws_per_hand(player_count(g));
}

void maj_deal_my_hand(MahjongGame& g) {
  for (int i = 0; i < kWinSlot; ++i) g.my_hand[i] = wall_draw(g.wall);
  g.my_hand[kWinSlot] = kEmptySlot;
  sort_from(g.my_hand, 0);
}

void maj_sort_hand(MahjongGame& g, int32_t p) {
  const Player pl = player(g, p);
  sort_from(pl.hand, called_slots(pl.calls));
}

int32_t maj_draw(MahjongGame& g) { return wall_draw(g.wall); }

int32_t maj_return_tile(MahjongGame& g, RandomSource& rng, int32_t tile) {
  return wall_return(g.wall, tile, rng) ? 1 : 0;
}

void maj_add_dora(MahjongGame& g, RandomSource& rng) {
  if (has_room(g.dora)) {
    const int32_t tile = draw_indicator(g, rng);
    if (tile != kEndOfList) append_indicator(g.dora, tile);
  }
  if (has_room(g.ura_dora)) {
    const int32_t tile = draw_indicator(g, rng);
    if (tile != kEndOfList) append_indicator(g.ura_dora, tile);
  }
}

int draw_candidates(Wall& wall, int32_t* out, int count) {
  int n = 0;
  while (n < count) {
    const int32_t tile = wall_draw(wall);
    if (tile == kEndOfList) break;
    out[n++] = tile;
  }
  return n;
}

void return_candidates(Wall& wall, RandomSource& rng, const int32_t* candidates, int count,
                       int kept) {
  for (int i = 0; i < count; ++i) {
    if (i != kept) wall_return(wall, candidates[i], rng);
  }
}

}  // namespace vostel
