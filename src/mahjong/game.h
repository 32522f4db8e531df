// The mahjong engine's tables: the game state that the scripts keep in named variables and copy
// into the engine around every mahjong built-in, plus what only the engine keeps (the wall and
// the last evaluation).
//
// Each field mirrors one script variable, with the same size and layout: the computers' rows are
// arrays of three rows, as the scripts' arrays hold them one row after the other. The human's
// "my" fields and a computer's row are reached alike through `Player`.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/hand_eval.h"
#include "mahjong/rules.h"
#include "mahjong/tile.h"
#include "mahjong/wall.h"

namespace vostel {

inline constexpr int kComputers = 3;
inline constexpr int32_t kHuman = 3;  // the human's player number; computers are 0..2
inline constexpr int kDiscardSlots = 40;
inline constexpr int kDoraSlots = 12;  // dora indicators, and as many ura indicators
inline constexpr int kLuckSeeds = 4;

using Discards = std::array<int32_t, kDiscardSlots>;
template <typename T>
using PerComputer = std::array<T, kComputers>;

struct MahjongGame {
  // The human.
  int32_t my_score = 0;
  HandSlots my_hand{};
  HandSlots my_calls{};
  HandSlots my_claimed{};  // 1 on the slot of a tile taken from another player
  Discards my_discards{};
  int32_t my_riichi = 0;  // 0, 1 riichi, 2 double riichi
  int32_t my_ippatsu = 0;
  int32_t my_wind = 0;
  int32_t my_luck = 0;
  int32_t my_unluck = 0;

  // The table.
  int32_t first_dealer = 0;
  int32_t round_wind = 0;
  int32_t rotations = 0;  // how often the deal passed on in this round
  int32_t kan_count = 0;  // -1 after one player's fourth kan
  int32_t sticks_100 = 0;
  int32_t sticks_1000 = 0;
  std::array<int32_t, kDoraSlots> dora{};
  std::array<int32_t, kDoraSlots> ura_dora{};
  int32_t draws_left = 0;
  HandSlots riichi_slots{};  // 1 where discarding leaves the human waiting

  // The computers: their plans (kinds and planned calls), the plans as real tiles with the call
  // flags to show, and their hands.
  PerComputer<HandSlots> plan{};
  PerComputer<HandSlots> plan_tiles{};
  PerComputer<HandSlots> plan_calls{};
  PerComputer<HandSlots> plan_tile_calls{};
  PerComputer<int32_t> will_riichi{};
  PerComputer<int32_t> will_call{};  // 0 never, 1, 2 eager chi
  PerComputer<int32_t> progress{};
  PerComputer<int32_t> waiting{};
  int32_t favoured = 0;
  PerComputer<Discards> com_discards{};
  PerComputer<int32_t> com_score{};
  PerComputer<int32_t> com_wind{};
  PerComputer<HandSlots> com_hand{};
  PerComputer<HandSlots> com_calls{};
  PerComputer<HandSlots> com_claimed{};
  PerComputer<int32_t> com_riichi{};
  PerComputer<int32_t> com_ippatsu{};
  PerComputer<int32_t> com_id{};
  PerComputer<int32_t> strength{};
  PerComputer<int32_t> level{};
  PerComputer<int32_t> com_luck{};
  PerComputer<int32_t> com_unluck{};
  std::array<int32_t, kLuckSeeds> luck_seeds{};
  std::array<int32_t, kLuckSeeds> unluck_seeds{};

  // Flags of the moment.
  int32_t self_draw_not_waiting = 0;
  int32_t quit = 0;
  int32_t winner = 0;
  int32_t open_kan_dora = 0;
  int32_t first_turn = 0;
  int32_t last_tile = 0;
  int32_t self_draw = 0;
  int32_t after_kan = 0;
  int32_t last_discard = 0;
  int32_t last_discarder = 0;

  // Rules; `rules.players` is the number of players.
  MahjongRules rules;
  int32_t dobon = 0;
  int32_t tonnan = 0;
  int32_t syairi = 0;
  int32_t oyanagare = 0;
  int32_t survival = 0;  // waiting players receive nothing at an exhaustive draw

  // Kept by the engine alone.
  int32_t difficulty = 0;  // the free-mode difficulty 0..4 from the settings
  Wall wall;
  HandEval result;  // the last evaluation, for the result export
};

// One player's part of the tables: the "my" fields for player 3, a computer's row otherwise.
struct Player {
  HandSlots& hand;
  HandSlots& calls;
  HandSlots& claimed;
  Discards& discards;
  int32_t& riichi;
  int32_t& ippatsu;
  int32_t& wind;
  int32_t& score;
};

// Player numbers the built-ins accept: 0..2 the computers, 3 the human.
constexpr bool is_player(int32_t p) { return p >= 0 && p <= kHuman; }
constexpr bool is_computer(int32_t c) { return c >= 0 && c < kComputers; }
// `p` must satisfy is_player.
Player player(MahjongGame& game, int32_t p);

// 2, 3 or 4; any other number of players plays as four.
int32_t player_count(const MahjongGame& game);
// The computers in the game: 0..2 with four players, 0..1 with three, 0 with two.
int32_t computers_playing(const MahjongGame& game);

// Script values may hold anything; arithmetic on them wraps around as 32-bit integers do.
constexpr int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Slots taken by called groups (their flags are not 0), counted from the front.
int called_slots(const HandSlots& calls);
// Sorts slots from..13 in ascending tile-code order (600 after every tile).
void sort_from(HandSlots& hand, int from);
// Discards before the end mark (-1), at most the whole list.
int discard_count(const Discards& discards);
bool discarded_kind(const Discards& discards, int kind);

}  // namespace vostel
