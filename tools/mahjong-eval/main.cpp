// mahjong-eval: evaluates mahjong hands given as JSON Lines on standard input.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "mahjong-eval/eval_json.h"

namespace {

// Also printed after an unknown argument, on standard error there.
constexpr const char* kUsage =
    "usage: mahjong-eval < contexts.jsonl\n"
    "Reads one evaluation context per line (a JSON object) and writes one JSON line per input:\n"
    "  in:  hand, call_flags, call_flags_2 (optional), self_draw, riichi, own_wind,\n"
    "       round_wind, after_kan, ippatsu, first_turn, last_tile, dora_indicators,\n"
    "       rules (optional: ConEn, kuitan, tumopin, akau, M_maj_mode)\n"
    "  out: complete, fu, han, ron_points, dealer_share, non_dealer_share,\n"
    "       yaku [{name, han}], waits\n"
    "A line that cannot be read gets {\"error\": ...} and the next line is read.\n"
    "Points are in hundreds. For a 13-tile hand put 600 in slot 13. See README.md.\n";

}  // namespace

// Any argument other than --help or -h ends the run with status 2, and help ends it with 0, so
// arguments never reach the read loop.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "mahjong-eval: unknown argument '%s'\n%s", argv[i], kUsage);
    return 2;
  }
  std::string line;
  // getline drops the newline. Every line gets exactly one output line, and a blank line gets the
  // "not valid JSON" error.
  while (std::getline(std::cin, line)) {
    const std::string out = mahjong_eval::evaluate_line(line);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);  // a caller may wait for each answer before sending the next line
  }
  return 0;
}
