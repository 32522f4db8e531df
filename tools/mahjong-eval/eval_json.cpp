/*
 * Turns one JSON Lines input line into a hand-evaluation context and rules, runs the engine on it,
 * and turns the result back into one JSON line. parse_context resets both structures to their
 * defaults, then a Reader walks the parsed object, writing each field straight into them. The
 * first check that fails stops the chain and leaves its message in the caller's string.
 * evaluate_context runs the engine calls in turn and copies the list-shaped results up to their
 * terminators. evaluate_line joins the two and answers bad input with an {"error": ...} object
 * instead.
 */
#include "mahjong-eval/eval_json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>

#include "common/encoding.h"
#include "mahjong/shape.h"

namespace mahjong_eval {
namespace {

using nlohmann::json;
using vostel::HandEval;
using vostel::MahjongRules;

// Integers only (no fractions); the engine's variables are signed 32 bits.
bool read_int32(const json& j, int32_t& out) {
  // Positive JSON integers parse as unsigned, so this branch comes first; 3000000000 fails here
  // rather than being wrapped to a negative value.
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // Negative integers land here. Floats match neither branch, so 1.5 and even 1.0 are refused.
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  // true and false are taken as 1 and 0, so flags may be written either way.
  if (j.is_boolean()) {
    out = j.get<bool>() ? 1 : 0;
    return true;
  }
  return false;
}

// Holds references to the parsed object and the caller's error string. Every check returns false
// after fail() has set that string, so checks can be chained with &&.
class Reader {
 public:
  Reader(const json& object, std::string& error) : object_(object), error_(error) {}

  bool scalar(const char* key, int32_t low, int32_t high, int32_t& out) {
    const auto it = object_.find(key);
    if (it == object_.end()) return fail(std::string("missing key \"") + key + "\"");
    // The range is checked after conversion. For riichi (0 to 2), 3 reads fine as an int32 but is
    // then refused.
    if (!read_int32(*it, out) || out < low || out > high) {
      return fail(std::string("\"") + key + "\" must be an integer from " + std::to_string(low) +
                  " to " + std::to_string(high));
    }
    return true;
  }

  // A list of exactly out.size() integers; absent is all right when not `required`.
  bool slots(const char* key, bool required, std::span<int32_t> out) {
    const auto it = object_.find(key);
    if (it == object_.end()) {
      // An absent optional list leaves its slots as they were, which is the default from the reset
      // in parse_context.
      return required ? fail(std::string("missing key \"") + key + "\"") : true;
    }
    if (!it->is_array() || it->size() != out.size()) {
      return fail(std::string("\"") + key + "\" must be a list of " + std::to_string(out.size()) +
                  " integers");
    }
    // Only the int32 range is checked here; the values themselves are passed on unchecked.
    for (size_t i = 0; i < out.size(); ++i) {
      if (!read_int32((*it)[i], out[i])) {
        return fail(std::string("\"") + key + "\" must hold 32-bit integers");
      }
    }
    return true;
  }

  bool dora_indicators(HandEval& eval) {
    const auto it = object_.find("dora_indicators");
    if (it == object_.end()) return fail("missing key \"dora_indicators\"");
    if (!it->is_array() || it->size() > static_cast<size_t>(vostel::kMaxDoraIndicators)) {
      return fail("\"dora_indicators\" must be a list of at most 24 tile codes");
    }
    // Unused slots are set to the end marker first, so a list of 3 codes is followed by kEndOfList
    // and the engine stops there.
    eval.dora_indicators.fill(vostel::kEndOfList);
    for (size_t i = 0; i < it->size(); ++i) {
      int32_t code = 0;
      if (!read_int32((*it)[i], code) || !vostel::is_tile_code(code)) {
        return fail("\"dora_indicators\" must hold tile codes from 0 to 399");
      }
      eval.dora_indicators[i] = code;
    }
    return true;
  }

  bool rules(MahjongRules& rules) {
    const auto it = object_.find("rules");
    // Without a "rules" object the defaults from the reset are kept.
    if (it == object_.end()) return true;
    if (!it->is_object()) return fail("\"rules\" must be an object");
    const std::pair<const char*, int32_t*> fields[] = {
        {"ConEn", &rules.rule_switch}, {"kuitan", &rules.kuitan},      {"tumopin", &rules.tumopin},
        {"akau", &rules.akau},         {"M_maj_mode", &rules.players},
    };
    // Each member must match one of the five names. Its value overwrites that field without any
    // range check.
    for (const auto& [key, value] : it->items()) {
      int32_t* target = nullptr;
      for (const auto& [name, field] : fields) {
        if (key == name) target = field;
      }
      if (!target) return fail("unknown rule \"" + key + "\"");
      if (!read_int32(value, *target)) return fail("rule \"" + key + "\" must be an integer");
    }
    return true;
  }

  // Every key must be one the format knows, so a misspelt optional key is not silently dropped.
  bool only_known_keys() {
    // Must list every key that scalar, slots, dora_indicators and rules read, or valid input would
    // be refused.
    static constexpr const char* kKeys[] = {
        "hand",      "call_flags",      "call_flags_2", "self_draw", "riichi",
        "own_wind",  "round_wind",      "after_kan",    "ippatsu",   "first_turn",
        "last_tile", "dora_indicators", "rules"};
    for (const auto& [key, value] : object_.items()) {
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known) return fail("unknown key \"" + key + "\"");
    }
    return true;
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const json& object_;
  std::string& error_;
};

std::string error_line(const std::string& message) {
  // The message can echo a key from the input. The replace handler substitutes invalid UTF-8
  // instead of letting dump throw.
  return json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

bool parse_context(std::string_view line, HandEval& eval, MahjongRules& rules, std::string& error) {
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  const json j = json::parse(line.begin(), line.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "a line must hold one JSON object";
    return false;
  }
  // Resetting here keeps values from an earlier line out of this one and gives optional fields
  // their defaults.
  eval = HandEval{};
  rules = MahjongRules{};
  Reader r(j, error);
  // only_known_keys runs first, so a misspelt key is reported instead of the "missing key" it
  // would also cause.
  return r.only_known_keys() && r.slots("hand", true, eval.hand) &&
         r.slots("call_flags", true, eval.call_flags) &&
         r.slots("call_flags_2", false, eval.call_flags_2) &&
         r.scalar("self_draw", 0, 1, eval.self_draw) && r.scalar("riichi", 0, 2, eval.riichi) &&
         r.scalar("own_wind", 0, 3, eval.own_wind) &&
         r.scalar("round_wind", 0, 3, eval.round_wind) &&
         r.scalar("after_kan", 0, 1, eval.after_kan) && r.scalar("ippatsu", 0, 1, eval.ippatsu) &&
         r.scalar("first_turn", 0, 1, eval.first_turn) &&
         r.scalar("last_tile", 0, 1, eval.last_tile) && r.dora_indicators(eval) && r.rules(rules);
}

std::string evaluate_context(HandEval& eval, const MahjongRules& rules) {
  // Taken from hand and call_flags before the other engine calls and reported as it comes back.
  const int32_t complete = vostel::hand_is_complete(eval.hand, eval.call_flags);
  vostel::hand_evaluate(eval, rules);
  vostel::hand_waits(eval);

  nlohmann::ordered_json yaku = nlohmann::ordered_json::array();
  for (const vostel::YakuLine& line : eval.yaku_lines) {
    // An empty name ends the yaku list; lines after it are not output.
    if (line.name.empty()) break;
    // Names are converted to UTF-8 because JSON text must be UTF-8.
    yaku.push_back({{"name", vostel::cp932_to_utf8_lossy(line.name)}, {"han", line.han}});
  }
  nlohmann::ordered_json waits = nlohmann::ordered_json::array();
  for (const int32_t kind : eval.waits) {
    // kEndOfList ends the waits, as in the dora indicators.
    if (kind == vostel::kEndOfList) break;
    waits.push_back(kind);
  }
  // ordered_json keeps the keys in this order in the output.
  const nlohmann::ordered_json out = {
      {"complete", complete},
      {"fu", eval.fu},
      {"han", eval.han},
      {"ron_points", eval.ron_points},
      {"dealer_share", eval.dealer_share},
      {"non_dealer_share", eval.non_dealer_share},
      {"yaku", yaku},
      {"waits", waits},
  };
  // An indent of -1 writes everything on one line, which JSON Lines output needs.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string evaluate_line(std::string_view line) {
  HandEval eval;
  MahjongRules rules;
  std::string error;
  if (!parse_context(line, eval, rules, error)) return error_line(error);
  return evaluate_context(eval, rules);
}

}  // namespace mahjong_eval
