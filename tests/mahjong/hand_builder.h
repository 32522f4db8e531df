// Hands for the mahjong tests, written the way players write them: "123m" characters, "456p"
// circles, "789s" bamboo, "1234567z" East, South, West, North, White, Green, Red.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mahjong/hand_eval.h"
#include "mahjong/tile.h"

namespace vostel::test {

// Kinds in the order written.
std::vector<int> kinds_of(std::string_view tiles);

struct Call {
  int32_t flag;  // kChi, kPon, kOpenKan or kClosedKan
  std::string_view tiles;
};

// A context with the calls first (three slots each), then the concealed tiles sorted, 600 up to
// slot 12, and the winning tile in slot 13 (600 when `win` is empty). Copies are numbered per kind
// in slot order, so the first 5-circles is the red 150. Everything else is zero: a non-dealer
// (South) winning on a discard in an East round, no dora.
HandEval make_hand(std::string_view concealed, std::string_view win,
                   std::initializer_list<Call> calls = {});

// How the hand was won; the defaults are make_hand's.
struct Situation {
  int32_t self_draw = 0;
  int32_t riichi = 0;
  int32_t own_wind = 1;
  int32_t round_wind = 0;
  int32_t after_kan = 0;
  int32_t ippatsu = 0;
  int32_t first_turn = 0;
  int32_t last_tile = 0;
  std::vector<int32_t> dora = {};  // indicator tile codes
};
HandEval in(const Situation& s, HandEval eval);

// Result lines as (UTF-8 name, han), in order, up to the first unused line.
struct NamedHan {
  std::string name;
  int32_t han;
  bool operator==(const NamedHan&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const NamedHan& l) {
    return os << l.name << ' ' << l.han;
  }
};
std::vector<NamedHan> lines_of(const HandEval& eval);

}  // namespace vostel::test
