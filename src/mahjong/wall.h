// The wall: the tiles not yet drawn, in the order they will be drawn, with the tiles kept back for
// the favoured computer, and per kind how many remain.
//
// Tiles before the draw index are gone; the others are still in the wall, which the computers'
// draws rearrange: candidates they do not keep go back to random places, and a tile taken by
// kind swaps places with the tile at the draw index. Through all of that the wall keeps every
// tile of its set exactly once, either before the draw index or after it.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/hand_eval.h"  // filled_array
#include "mahjong/random_source.h"
#include "mahjong/tile.h"

namespace vostel {

inline constexpr int kWallSlots = 150;
inline constexpr int kFullWall = 136;   // four of each of the 34 kinds
inline constexpr int kThreeWall = 108;  // characters 2 to 8 are left out

using KindCounts = std::array<int32_t, kKindCount>;

struct Wall {
  std::array<int32_t, kWallSlots> tiles = filled_array<int32_t, kWallSlots>(kEndOfList);
  std::array<uint8_t, kWallSlots> reserved{};  // 1: kept back for the favoured computer
  int32_t size = 0;
  int32_t draw_index = 0;
  KindCounts set{};     // tiles of each kind in the whole set
  KindCounts live{};    // unreserved tiles of each kind still in the wall
  KindCounts unseen{};  // all tiles of each kind still in the wall
};

// Tiles of each kind in a set for 2, 3 or 4 players (any other number plays with four).
KindCounts wall_composition(int32_t players);
// Whether the set for that many players has tiles of the kind.
bool wall_has_kind(int32_t players, int kind);

// A new wall of the set, every position shuffled (Fisher-Yates, unbiased); nothing reserved.
void wall_build(Wall& wall, int32_t players, RandomSource& rng);

// Tiles still to draw.
constexpr int32_t wall_left(const Wall& wall) { return wall.size - wall.draw_index; }

// The next tile; a reserved tile at the draw index gives way to the first unreserved tile after
// it. When only reserved tiles are left the next of them is drawn. -1 from an empty wall.
int32_t wall_draw(Wall& wall);

// Puts a drawn tile back at a random place among the tiles still to draw. Refused (false) when
// nothing was drawn yet or the tile is no tile of the set that could be outside the wall.
bool wall_return(Wall& wall, int32_t tile, RandomSource& rng);

// Keeps the last unreserved tile of the kind back; the tile, or -1 when there is none.
int32_t wall_reserve_kind(Wall& wall, int kind);

enum class Take : uint8_t {
  kPreferReserved,  // a reserved tile of the kind if there is one, else any
  kUnreservedOnly,
};
// Takes a tile of the kind out of the wall as if it were drawn now: the tile at the draw index
// moves into its place. The tile, or -1 when the wall has none of the kind.
int32_t wall_take_kind(Wall& wall, int kind, Take mode);

}  // namespace vostel
