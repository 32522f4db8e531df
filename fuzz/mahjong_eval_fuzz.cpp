// Hostile lines for the mahjong evaluator: every line gets one JSON object back, either an error
// or a result that keeps the evaluator's own rules. The same bytes also fill an evaluation
// context directly, so the evaluation meets damaged hands that few JSON lines would reach.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "mahjong-eval/eval_json.h"
#include "mahjong/hand_eval.h"
#include "mahjong/shape.h"

namespace {

using nlohmann::json;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_result(const json& out) {
  check(out.is_object());
  if (out.contains("error")) {
    check(out.size() == 1 && out["error"].is_string());
    return;
  }
  const int complete = out.at("complete").get<int>();
  check(complete >= 0 && complete <= 3);
  const int ron = out.at("ron_points").get<int>();
  check(ron >= 0 && (complete != 0 || ron == 0));
  int han = 0;
  check(out.at("yaku").size() <= static_cast<size_t>(vostel::kYakuLines));
  for (const json& line : out.at("yaku")) han += line.at("han").get<int>();
  check(han == out.at("han").get<int>());
  int last = 0;
  for (const json& kind : out.at("waits")) {
    check(kind.get<int>() > last && vostel::is_valid_kind(kind.get<int>()));
    last = kind.get<int>();
  }
}

// A byte as a tile code: mostly real tiles, sometimes an empty slot, an end mark or nonsense.
int32_t code_of(uint8_t b) {
  if (b < 200) return b * 2;
  static constexpr int32_t kOdd[] = {vostel::kEmptySlot, vostel::kEndOfList, 400, -7, 399, 150};
  return kOdd[b % 6];
}

void evaluate_raw(const uint8_t* data, size_t size) {
  constexpr size_t kNeeded = 2 * vostel::kHandSlots + 4;
  if (size < kNeeded) return;
  vostel::HandEval eval;
  for (int i = 0; i < vostel::kHandSlots; ++i) {
    eval.hand[i] = code_of(data[i]);
    eval.call_flags[i] = static_cast<int32_t>(data[vostel::kHandSlots + i] % 8) - 2;
  }
  const uint8_t* more = data + 2 * vostel::kHandSlots;
  eval.self_draw = more[0] & 1;
  eval.riichi = (more[0] >> 1) % 4;
  eval.ippatsu = (more[0] >> 3) & 1;
  eval.first_turn = (more[0] >> 4) & 1;
  eval.last_tile = (more[0] >> 5) & 1;
  eval.after_kan = (more[0] >> 6) & 1;
  eval.own_wind = static_cast<int8_t>(more[1]) % 6;
  eval.round_wind = static_cast<int8_t>(more[2]) % 6;
  const vostel::MahjongRules rules{.rule_switch = more[3] & 1,
                                   .kuitan = (more[3] >> 1) & 1,
                                   .tumopin = (more[3] >> 2) & 1,
                                   .akau = (more[3] >> 3) & 1,
                                   .players = 2 + (more[3] >> 4) % 3};
  for (size_t i = kNeeded; i < size && i - kNeeded < vostel::kMaxDoraIndicators; ++i) {
    eval.dora_indicators[i - kNeeded] = code_of(data[i]);
  }
  const int32_t complete = vostel::hand_is_complete(eval.hand, eval.call_flags);
  const int32_t ron = vostel::hand_evaluate(eval, rules);
  check(ron >= 0 && (complete != vostel::kNotComplete || ron == 0));
  const int32_t waits = vostel::hand_waits(eval);
  check(waits >= 0 && waits <= vostel::kMaxWaits && eval.waits[waits] == vostel::kEndOfList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  check_result(json::parse(mahjong_eval::evaluate_line(line)));
  evaluate_raw(data, size);
  return 0;
}
