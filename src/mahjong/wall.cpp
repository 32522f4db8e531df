/*
 * Builds, shuffles and draws from the wall while keeping its per-kind counts in step with the tile
 * positions. Every removal goes through take_at_draw_index, which advances the draw index and
 * lowers unseen, and lowers live too unless the tile was reserved. wall_reserve_kind lowers live
 * alone, because a reserved tile stays in the wall, and wall_return raises both. Every swap moves
 * a tile together with its reservation flag, so a reservation follows its tile.
 */
#include "mahjong/wall.h"

#include <utility>

namespace vostel {
namespace {

void swap_places(Wall& wall, int32_t a, int32_t b) {
  std::swap(wall.tiles[a], wall.tiles[b]);
  std::swap(wall.reserved[a], wall.reserved[b]);
}

// Takes the tile at the draw index out of the wall.
int32_t take_at_draw_index(Wall& wall) {
  const int32_t pos = wall.draw_index++;
  const int32_t tile = wall.tiles[pos];
  const int kind = kind_of(tile);
  if (kind >= 0) {
    --wall.unseen[kind];
    // A reserved tile already left live when it was reserved, so only an unreserved tile lowers
    // live here.
    if (!wall.reserved[pos]) --wall.live[kind];
  }
  wall.reserved[pos] = 0;
  return tile;
}

bool in_wall(const Wall& wall, int32_t tile) {
  for (int32_t i = wall.draw_index; i < wall.size; ++i) {
    if (wall.tiles[i] == tile) return true;
  }
  return false;
}

}  // namespace

KindCounts wall_composition(int32_t players) {
  KindCounts counts{};
  for (int k = 0; k < kKindCount; ++k) {
    if (is_valid_kind(k)) counts[k] = 4;
  }
  if (players == 3) {
    for (int k = 2; k <= 8; ++k) counts[k] = 0;
  }
  return counts;
}

bool wall_has_kind(int32_t players, int kind) {
  return kind >= 0 && kind < kKindCount && wall_composition(players)[kind] > 0;
}

void wall_build(Wall& wall, int32_t players, RandomSource& rng) {
  wall = Wall{};
  wall.set = wall_composition(players);
  wall.live = wall.set;
  wall.unseen = wall.set;
  for (int k = 0; k < kKindCount; ++k) {
    // Copies are numbered 0 up to set[k] - 1, so tile % 10 < set[kind] holds for every tile.
    // wall_return relies on this.
    for (int copy = 0; copy < wall.set[k]; ++copy) wall.tiles[wall.size++] = k * 10 + copy;
  }
  for (int32_t i = wall.size - 1; i > 0; --i) swap_places(wall, i, uniform_below(rng, i + 1));
}

int32_t wall_draw(Wall& wall) {
  if (wall.draw_index >= wall.size) return kEndOfList;
  // When no unreserved tile follows, the loop swaps nothing and the reserved tile at the draw
  // index is drawn. take_at_draw_index then leaves live alone for it.
  if (wall.reserved[wall.draw_index]) {
    for (int32_t j = wall.draw_index + 1; j < wall.size; ++j) {
      if (!wall.reserved[j]) {
        swap_places(wall, wall.draw_index, j);
        break;
      }
    }
  }
  return take_at_draw_index(wall);
}

bool wall_return(Wall& wall, int32_t tile, RandomSource& rng) {
  const int kind = kind_of(tile);
  // Example: in the three-player set kind 5 has a count of 0, so tiles 50..53 are refused. In the
  // four-player set, tile 53 passes because 3 < 4.
  if (wall.draw_index <= 0 || kind < 0 || tile % 10 >= wall.set[kind]) return false;
  // A tile that never left the wall would be there twice.
  if (in_wall(wall, tile)) return false;
  const int32_t at = --wall.draw_index;
  ++wall.live[kind];
  ++wall.unseen[kind];
  // The freed slot at the new draw index takes the tile from position p, and the returned tile
  // goes to p unreserved. When p equals at, the returned tile lands at the draw index itself.
  const int32_t p = roll(rng, wall.size - at) + at;
  wall.tiles[at] = wall.tiles[p];
  wall.reserved[at] = wall.reserved[p];
  wall.tiles[p] = tile;
  wall.reserved[p] = 0;
  return true;
}

int32_t wall_reserve_kind(Wall& wall, int kind) {
  // The scan runs from the back, so the first match is the last unreserved tile of the kind. Its
  // unseen count stays, since the tile is still in the wall.
  for (int32_t i = wall.size - 1; i >= wall.draw_index; --i) {
    if (!wall.reserved[i] && kind_of(wall.tiles[i]) == kind) {
      wall.reserved[i] = 1;
      --wall.live[kind];
      return wall.tiles[i];
    }
  }
  return kEndOfList;
}

int32_t wall_take_kind(Wall& wall, int kind, Take mode) {
  const bool prefer_reserved = mode == Take::kPreferReserved;
  int32_t found = -1;
  int32_t unreserved = -1;
  // Scanning from the back: with kPreferReserved, the first reserved match wins at once, and
  // otherwise the last unreserved tile of the kind is used. kUnreservedOnly skips reserved tiles
  // and stops at the first unreserved one.
  for (int32_t i = wall.size - 1; i >= wall.draw_index; --i) {
    if (kind_of(wall.tiles[i]) != kind) continue;
    if (wall.reserved[i]) {
      if (!prefer_reserved) continue;
      found = i;
      break;
    }
    if (unreserved < 0) unreserved = i;
    if (!prefer_reserved) break;
  }
  if (found < 0) found = unreserved;
  if (found < 0) return kEndOfList;
  swap_places(wall, wall.draw_index, found);
  return take_at_draw_index(wall);
}

}  // namespace vostel
