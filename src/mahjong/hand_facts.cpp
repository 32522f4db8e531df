/*
 * Works out the facts about the fourteen slots that hold whatever the reading. Tile-class bitmasks
 * are ANDed and ORed across the slots, and wind, dragon and kan-flagged slots are counted. The
 * nine-gates, million-stones and dora checks each scan the slots on their own.
 */
#include "mahjong/hand_facts.h"

#include <array>

namespace vostel {
namespace {

// A group of called slots starts at 0, 3, 6 or 9; slot 12 never starts one.
bool starts_kan_group(const HandEval& eval, int slot) {
  return slot % kGroupSlots == 0 && slot < kMaxCalledGroups * kGroupSlots &&
         is_kan_flag(eval.call_flags[slot]);
}

// Every slot must share the suit of slot 0. Numbers 1 and 9 then need three each and 2 to 8 one
// each, which is thirteen tiles, leaving the fourteenth free.
bool nine_gates_tiles(const HandEval& eval) {
  const int suit = suit_of(kind_of(eval.hand[0]));
  if (suit < 0) return false;
  std::array<int, 10> numbers{};
  for (const int32_t code : eval.hand) {
    const int k = kind_of(code);
    if (suit_of(k) != suit) return false;
    ++numbers[k % 10];
  }
  if (numbers[1] < 3 || numbers[9] < 3) return false;
  for (int n = 2; n <= 8; ++n) {
    if (numbers[n] < 1) return false;
  }
  return true;
}

bool million_stones(const HandEval& eval) {
  int sum = 0;
  for (int i = 0; i < kHandSlots; ++i) {
    const int k = kind_of(eval.hand[i]);
    if (!is_character_kind(k)) return false;
    // The first slot of a kan group adds its kind twice, for the implied fourth tile.
    sum += starts_kan_group(eval, i) ? 2 * k : k;
  }
  return sum >= 100;
}

}  // namespace

int32_t hand_dora_count(const HandEval& eval, const MahjongRules& rules) {
  int32_t dora = 0;
  for (const int32_t indicator : eval.dora_indicators) {
    // The indicator list ends at the first entry that is not a tile code, such as the kEndOfList
    // filler.
    if (!is_tile_code(indicator)) break;
    const int target = dora_after(kind_of(indicator));
    for (int i = 0; i < kHandSlots; ++i) {
      // An indicator with a negative target adds nothing. Two equal indicators count the same
      // slots twice.
      if (target >= 0 && kind_of(eval.hand[i]) == target) dora += starts_kan_group(eval, i) ? 2 : 1;
    }
  }
  if (red_fives_are_dora(rules)) {
    for (const int32_t code : eval.hand) {
      if (code == kRedFiveCodes[0] || code == kRedFiveCodes[1]) ++dora;
    }
  }
  return dora;
}

HandFacts hand_facts(const HandEval& eval, const MahjongRules& rules) {
  HandFacts f;
  // A class bit survives in all only if every slot has it, so a single suit tile clears
  // kClassHonour.
  uint16_t all = 0xFFFF;  // classes every slot has
  uint16_t any = 0;       // classes some slot has
  uint16_t all_but_last = 0xFFFF;
  f.no_calls = true;
  f.orphans_only = true;
  for (int i = 0; i < kHandSlots; ++i) {
    const uint16_t c = tile_classes(eval.hand[i]);
    if (i < kWinSlot) all_but_last &= c;
    all &= c;
    any |= c;
    f.wind_slots += (c & kClassWind) ? 1 : 0;
    f.dragon_slots += (c & kClassDragon) ? 1 : 0;
    f.kan_slots += is_kan_flag(eval.call_flags[i]) ? 1 : 0;
    f.no_calls = f.no_calls && eval.call_flags[i] == kInHand;
    f.orphans_only = f.orphans_only && (c & (kClassTerminal | kClassHonour)) != 0;
  }
  f.honours_only = (all_but_last & kClassHonour) != 0;
  f.terminals_only = (all & kClassTerminal) != 0;
  f.simples_only = (all & kClassSimple) != 0;
  f.green_only = (all & kClassGreen) != 0;
  f.has_honours = (any & kClassHonour) != 0;
  f.suit_mask = any & (kClassCharacter | kClassCircle | kClassBamboo);
  f.nine_gates_tiles = nine_gates_tiles(eval);
  f.million_stones = million_stones(eval);
  f.dora = hand_dora_count(eval, rules);
  return f;
}

}  // namespace vostel
