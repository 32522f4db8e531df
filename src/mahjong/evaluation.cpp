/*
 * Builds a HandEval for one player from the tables and runs hand_evaluate or hand_waits on it for
 * the script built-ins. maj_evaluate stores its evaluation in game.result. maj_export_result later
 * turns that stored evaluation into the numbers the scripts read, so an export always reflects the
 * most recent maj_evaluate.
 */
#include "mahjong/evaluation.h"

#include "mahjong/shape.h"
#include "mahjong/yaku_names.h"

namespace vostel {
namespace {

// Appends the list's indicators up to its end mark; with `first_only` only its first.
void append_indicators(HandEval& eval, int& n, const std::array<int32_t, kDoraSlots>& list,
                       bool first_only) {
  // Stops at the end mark or the list's end. The count n is shared across calls, so dora and ura
  // indicators together stay within kMaxDoraIndicators. With first_only set, each list adds at
  // most its first indicator.
  for (int i = 0; i < kDoraSlots && list[i] != kEndOfList; ++i) {
    if (n >= kMaxDoraIndicators) return;
    eval.dora_indicators[n++] = list[i];
    if (first_only) return;
  }
}

}  // namespace

HandEval eval_context(MahjongGame& game, int32_t p) {
  const Player pl = player(game, p);
  HandEval eval;
  eval.self_draw = game.self_draw;
  eval.riichi = pl.riichi;
  eval.ippatsu = pl.ippatsu;
  eval.own_wind = pl.wind;
  eval.round_wind = game.round_wind;
  eval.after_kan = game.after_kan;
  eval.first_turn = game.first_turn;
  eval.last_tile = game.last_tile;
  eval.hand = pl.hand;
  eval.call_flags = pl.calls;
  eval.call_flags_2 = pl.claimed;
  // For example, when only the first indicator counts, a player in riichi with ura dora on gets
  // dora[0] and ura_dora[0].
  const bool first_only = !every_dora_indicator_counts(game.rules);
  int n = 0;
  append_indicators(eval, n, game.dora, first_only);
  // Any non-zero riichi, single or double, qualifies for ura indicators when the rules count them.
  if (pl.riichi != 0 && ura_dora_count(game.rules)) {
    append_indicators(eval, n, game.ura_dora, first_only);
  }
  return eval;
}

int32_t maj_evaluate(MahjongGame& game, int32_t p) {
  game.result = eval_context(game, p);
  return hand_evaluate(game.result, game.rules);
}

int32_t maj_can_tsumo(MahjongGame& game) {
  // Always the human's hand; any non-zero point result counts as a win.
  HandEval eval = eval_context(game, kHuman);
  return hand_evaluate(eval, game.rules) != 0 ? 1 : 0;
}

int32_t maj_waits(MahjongGame& game, int32_t p) {
  HandEval eval = eval_context(game, p);
  return hand_waits(eval);
}

int32_t maj_is_furiten(MahjongGame& game, int32_t p) {
  HandEval eval = eval_context(game, p);
  const int32_t n = hand_waits(eval);
  const Discards& discards = player(game, p).discards;
  for (int32_t i = 0; i < n; ++i) {
    // Compares kinds, not tile codes, so any copy of a waited kind among the discards is enough.
    if (discarded_kind(discards, eval.waits[i])) return 1;
  }
  return 0;
}

ExportedResult maj_export_result(const MahjongGame& game, PlainBox& box) {
  const HandEval& r = game.result;
  ExportedResult out;
  out.yaku_numbers.fill(kEndOfList);
  // Stops at the first empty name. Later yaku numbers stay -1 and their han stay 0.
  for (int i = 0; i < kYakuLines && !r.yaku_lines[i].name.empty(); ++i) {
    out.yaku_numbers[i] = yaku_number(r.yaku_lines[i].name, box);
    out.yaku_han[i] = r.yaku_lines[i].han;
  }
  out.fu = r.fu;
  out.han = r.han;
  // The class comes from the ron points together with whether the seat wind is 0.
  out.limit_class = hand_limit_class(r.ron_points, r.own_wind == 0);
  out.ron_points = r.ron_points;
  out.dealer_share = r.dealer_share;
  out.non_dealer_share = r.non_dealer_share;
  out.self_draw = r.self_draw;
  out.riichi = r.riichi;
  out.own_wind = r.own_wind;
  return out;
}

}  // namespace vostel
