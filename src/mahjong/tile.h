// Tile codes and the fixed tables the rules are written against.
//
// A tile code is kind * 10 + copy, so the four tiles of a kind stay apart while every rule looks
// at the kind only. Kinds 0, 10, 20, 30, 38 and 39 are never used: they keep a sequence from
// running across a suit boundary, because their count is always zero.
#pragma once

#include <array>
#include <cstdint>

namespace vostel {

inline constexpr int kHandSlots = 14;
inline constexpr int kWinSlot = 13;    // the drawn or claimed tile
inline constexpr int kGroupSlots = 3;  // a called group, a kan included (its fourth is implied)
inline constexpr int kMaxCalledGroups = 4;
inline constexpr int kKindCount = 40;  // kinds 0..39 of the codes 0..399
inline constexpr int32_t kEmptySlot = 600;
inline constexpr int32_t kEndOfList = -1;
inline constexpr int32_t kRedFiveCodes[] = {150, 151};

using HandSlots = std::array<int32_t, kHandSlots>;

// Call flags of a hand slot; all three slots of a group carry the group's flag (a chi made by
// the engine numbers its slots 1, 2, 3, so only the first slot says "chi").
inline constexpr int32_t kInHand = 0;
inline constexpr int32_t kChi = 1;
inline constexpr int32_t kPon = 4;
inline constexpr int32_t kOpenKan = 5;
inline constexpr int32_t kClosedKan = -1;

constexpr bool is_kan_flag(int32_t flag) { return flag == kOpenKan || flag == kClosedKan; }

// Anything outside 0..399 ends a hand.
constexpr bool is_tile_code(int32_t code) { return code >= 0 && code < kKindCount * 10; }
// The kind of a tile code, or -1 for a code that is no tile (so it matches no kind).
constexpr int kind_of(int32_t code) { return is_tile_code(code) ? code / 10 : -1; }

constexpr bool is_suit_kind(int k) { return k >= 1 && k <= 29 && k % 10 != 0; }
constexpr bool is_honour_kind(int k) { return k >= 31 && k <= 37; }
constexpr bool is_wind_kind(int k) { return k >= 31 && k <= 34; }
constexpr bool is_dragon_kind(int k) { return k >= 35 && k <= 37; }
constexpr bool is_valid_kind(int k) { return is_suit_kind(k) || is_honour_kind(k); }
constexpr bool is_character_kind(int k) { return k >= 1 && k <= 9; }
// Suit of a numbered kind: 0 characters, 1 circles, 2 bamboo; -1 otherwise.
constexpr int suit_of(int k) { return is_suit_kind(k) ? k / 10 : -1; }
constexpr bool is_terminal_kind(int k) { return is_suit_kind(k) && (k % 10 == 1 || k % 10 == 9); }
constexpr bool is_orphan_kind(int k) { return is_terminal_kind(k) || is_honour_kind(k); }
constexpr bool is_simple_kind(int k) { return is_suit_kind(k) && !is_terminal_kind(k); }
constexpr bool is_green_kind(int k) {
  return k == 22 || k == 23 || k == 24 || k == 26 || k == 28 || k == 36;
}

// How a set belongs to an outside hand: 2 terminal, 1 a 7 (start of 7-8-9), 3 honour, 0 none.
constexpr int outside_class(int k) {
  if (is_terminal_kind(k)) return 2;
  if (is_honour_kind(k)) return 3;
  return (is_suit_kind(k) && k % 10 == 7) ? 1 : 0;
}

// Fu of an open triplet of the kind; kans and concealed triplets are multiples of it.
constexpr int open_triplet_fu(int k) {
  if (is_orphan_kind(k)) return 4;
  return is_simple_kind(k) ? 2 : 0;
}

// The dora kind that an indicator of kind k points at, or -1 when k is no tile.
constexpr int dora_after(int k) {
  if (is_suit_kind(k)) return k % 10 == 9 ? k - 8 : k + 1;
  if (is_wind_kind(k)) return k == 34 ? 31 : k + 1;
  if (is_dragon_kind(k)) return k == 37 ? 35 : k + 1;
  return -1;
}

// The kind of a seat or round wind 0..3 (East..North), or -1 when the number is no wind, so a
// wrong number never turns a dragon into a wind.
constexpr int wind_kind(int32_t wind) { return wind >= 0 && wind <= 3 ? 31 + wind : -1; }

// Classes of a kind as bits, so that a walk over the slots asks each slot once.
enum KindClass : uint16_t {
  kClassCharacter = 1 << 0,  // the suits in order: bit 0 + suit_of
  kClassCircle = 1 << 1,
  kClassBamboo = 1 << 2,
  kClassHonour = 1 << 3,
  kClassTerminal = 1 << 4,
  kClassSimple = 1 << 5,
  kClassGreen = 1 << 6,
  kClassWind = 1 << 7,
  kClassDragon = 1 << 8,
};

constexpr uint16_t classes_of_kind(int k) {
  uint16_t c = 0;
  if (is_suit_kind(k)) c |= static_cast<uint16_t>(kClassCharacter << suit_of(k));
  if (is_honour_kind(k)) c |= kClassHonour;
  if (is_terminal_kind(k)) c |= kClassTerminal;
  if (is_simple_kind(k)) c |= kClassSimple;
  if (is_green_kind(k)) c |= kClassGreen;
  if (is_wind_kind(k)) c |= kClassWind;
  if (is_dragon_kind(k)) c |= kClassDragon;
  return c;
}

inline constexpr std::array<uint16_t, kKindCount> kKindClasses = [] {
  std::array<uint16_t, kKindCount> table{};
  for (int k = 0; k < kKindCount; ++k) table[k] = classes_of_kind(k);
  return table;
}();

// The classes of the tile in a slot; none for a code that is no tile.
constexpr uint16_t tile_classes(int32_t code) {
  return is_tile_code(code) ? kKindClasses[code / 10] : 0;
}

// Base points per fu for 0..5 han.
inline constexpr std::array<int32_t, 6> kHanMultiplier = {0, 8, 16, 32, 64, 128};

// Tiles per kind. Counts stay small (at most 14); the walks that take sets out may drive a count
// below zero, which is how a missing tile shows.
struct TileCounts {
  std::array<int8_t, kKindCount> n{};
};

// Counts the tiles still in hand (call flag 0) among the first `slots` slots, stopping at the
// first such slot that holds no tile code.
TileCounts hand_count(const HandSlots& hand, const HandSlots& flags, int slots = kHandSlots);

}  // namespace vostel
