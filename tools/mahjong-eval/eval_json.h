// The JSON Lines form of a hand evaluation: one evaluation context in, one result out. The keys
// are those of the engine's evaluation record in snake case; README.md describes them.
#pragma once

#include <string>
#include <string_view>

#include "mahjong/hand_eval.h"
#include "mahjong/rules.h"

namespace mahjong_eval {

// Reads one input line into a context and the rules. On bad input returns false with a message.
bool parse_context(std::string_view line, vostel::HandEval& eval, vostel::MahjongRules& rules,
                   std::string& error);

// Evaluates the context and gives the output line (without the newline).
std::string evaluate_context(vostel::HandEval& eval, const vostel::MahjongRules& rules);

// One output line for one input line: the result, or {"error": ...} for bad input.
std::string evaluate_line(std::string_view line);

}  // namespace mahjong_eval
