// The rule options the mahjong engine applies, as the scripts set them. Every field holds the
// integer of its script variable; the script interface fills the record from those variables.
//
// A variable that is absent is skipped when the engine copies the variables in, so the engine's
// table keeps what it held, and those tables start out zero: zero is the value of every field
// when its variable is absent.
#pragma once

#include <cstdint>

namespace vostel {

struct MahjongRules {
  int32_t rule_switch = 0;  // "@ConEn@GLOBAL": when 0 every option below is ignored
  int32_t kuitan = 0;       // "#kuitan@CONFIG": tanyao in an open hand
  int32_t tumopin = 0;      // "#tumopin@CONFIG": pinfu on a self-draw
  int32_t uradora = 0;      // "#uradora@CONFIG": ura dora for a player in riichi
  int32_t kandora = 0;      // "#kandora@CONFIG": every dora indicator, not only the first
  int32_t akau = 0;         // "#akau@CONFIG": the red fives are dora
  int32_t players = 0;      // "@M_maj_mode@GLOBAL": 2, 3 or 4
};

constexpr bool open_tanyao_allowed(const MahjongRules& r) { return !r.rule_switch || r.kuitan; }
constexpr bool self_draw_pinfu_allowed(const MahjongRules& r) {
  return !r.rule_switch || r.tumopin;
}
// With two players the red fives always count, whatever the options say.
constexpr bool red_fives_are_dora(const MahjongRules& r) {
  return r.players == 2 || (r.rule_switch && r.akau);
}
// The ura and further indicators shape the indicator list that the caller puts into the
// evaluation context; the evaluation itself counts every indicator it is given.
constexpr bool ura_dora_count(const MahjongRules& r) { return !r.rule_switch || r.uradora; }
constexpr bool every_dora_indicator_counts(const MahjongRules& r) {
  return !r.rule_switch || r.kandora;
}

}  // namespace vostel
