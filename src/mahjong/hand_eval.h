// The evaluation context and result of one hand: what the caller knows about the win goes in,
// fu, han, points and the yaku lines come out.
//
// Points are kept in hundreds. Yaku names are the engine's own Shift-JIS texts and live as long
// as the program (they point into the name table).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "mahjong/rules.h"
#include "mahjong/tile.h"

namespace vostel {

inline constexpr int kYakuLines = 8;
inline constexpr int kMaxDoraIndicators = 24;  // twelve dora and twelve ura indicators
inline constexpr int kMaxWaits = 34;           // every valid kind

struct YakuLine {
  std::string_view name;  // empty: the line is unused (and so is every later one)
  int32_t han = 0;
};

template <typename T, size_t N>
constexpr std::array<T, N> filled_array(T value) {
  std::array<T, N> a{};
  a.fill(value);
  return a;
}

struct HandEval {
  // Result.
  std::array<YakuLine, kYakuLines> yaku_lines{};
  int32_t fu = 0;
  int32_t han = 0;
  int32_t ron_points = 0;
  // On a self-draw: what the dealer pays after a non-dealer's win, or what each player pays
  // after the dealer's.
  int32_t dealer_share = 0;
  int32_t non_dealer_share = 0;  // what each non-dealer pays after a non-dealer's self-draw

  // Context.
  int32_t self_draw = 0;
  int32_t riichi = 0;      // 0 none, 1 riichi, 2 double riichi
  int32_t own_wind = 0;    // 0 East (the dealer) .. 3 North
  int32_t round_wind = 0;  // 0..3
  int32_t after_kan = 0;
  int32_t ippatsu = 0;
  int32_t first_turn = 0;
  int32_t last_tile = 0;
  std::array<int32_t, kMaxDoraIndicators + 1> dora_indicators =
      filled_array<int32_t, kMaxDoraIndicators + 1>(kEndOfList);
  HandSlots hand = filled_array<int32_t, kHandSlots>(kEmptySlot);
  HandSlots call_flags{};
  HandSlots call_flags_2{};  // the claimed tile of each call; for display only

  // Filled by hand_waits, -1-terminated.
  std::array<int32_t, kMaxWaits + 1> waits = filled_array<int32_t, kMaxWaits + 1>(kEndOfList);
};

// Ron points of the best reading (hundreds), or 0 when the hand is no win or no reading has a
// yaku. Fills fu, han, the three point fields and the yaku lines; they are zero and empty when
// the result is 0.
int32_t hand_evaluate(HandEval& eval, const MahjongRules& rules);

// The limit class the scripts see: 0 below mangan, 1 mangan .. 5 yakuman, 6 and 7 above.
int32_t hand_limit_class(int32_t ron_points, bool dealer);

}  // namespace vostel
