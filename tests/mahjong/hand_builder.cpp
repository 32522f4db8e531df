/*
 * Turns test hands in suit notation into the engine's slot layout and reads results back. kinds_of
 * maps letters to kinds. make_hand lays out the calls, the sorted concealed tiles and the winning
 * tile, numbering the copies of each kind. in copies a Situation onto a hand, and lines_of reads
 * back the named yaku lines.
 */
#include "mahjong/hand_builder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "common/encoding.h"

namespace vostel::test {

std::vector<int> kinds_of(std::string_view tiles) {
  std::vector<int> kinds;
  std::string digits;
  for (const char ch : tiles) {
    if (ch >= '0' && ch <= '9') {
      digits += ch;
      continue;
    }
    // Each digit is added to its suit's base: "123m" gives 1, 2, 3, "5p" gives 15 and "7z" gives
    // 37.
    const int base = ch == 'm' ? 0 : ch == 'p' ? 10 : ch == 's' ? 20 : ch == 'z' ? 30 : -1;
    if (base < 0 || digits.empty()) std::abort();  // a typo in a test hand
    for (const char d : digits) kinds.push_back(base + (d - '0'));
    digits.clear();
  }
  if (!digits.empty()) std::abort();
  return kinds;
}

HandEval make_hand(std::string_view concealed, std::string_view win,
                   std::initializer_list<Call> calls) {
  HandEval eval;
  eval.own_wind = 1;
  std::array<int, kKindCount> copies{};
  // A tile code is the kind times ten plus that kind's copy number, counted in placement order:
  // the first 5p is 150, the second 151.
  auto code = [&copies](int kind) { return kind * 10 + copies[kind]++; };
  int slot = 0;
  for (const Call& call : calls) {
    const std::vector<int> kinds = kinds_of(call.tiles);
    // Only the first kGroupSlots tiles of a call get slots, so a kan's fourth tile is never
    // placed.
    for (int i = 0; i < kGroupSlots; ++i) {
      eval.hand.at(slot) = code(kinds.at(i));
      // The engine numbers the slots of a chi 1, 2, 3; the other groups repeat their flag.
      eval.call_flags.at(slot) = call.flag == kChi ? kChi + i : call.flag;
      ++slot;
    }
    if (kinds.size() == 4) ++copies[kinds[3]];  // the implied fourth tile of a kan
  }
  std::vector<int> rest = kinds_of(concealed);
  std::sort(rest.begin(), rest.end());
  for (const int kind : rest) eval.hand.at(slot++) = code(kind);
  // The winning tile is coded last, so it takes the next copy number after the concealed tiles of
  // its kind.
  if (!win.empty()) eval.hand[kWinSlot] = code(kinds_of(win).at(0));
  return eval;
}

HandEval in(const Situation& s, HandEval eval) {
  eval.self_draw = s.self_draw;
  eval.riichi = s.riichi;
  eval.own_wind = s.own_wind;
  eval.round_wind = s.round_wind;
  eval.after_kan = s.after_kan;
  eval.ippatsu = s.ippatsu;
  eval.first_turn = s.first_turn;
  eval.last_tile = s.last_tile;
  eval.dora_indicators.fill(kEndOfList);
  // Indicators beyond kMaxDoraIndicators are dropped, and a shorter list is closed by kEndOfList.
  for (size_t i = 0; i < s.dora.size() && i < kMaxDoraIndicators; ++i) {
    eval.dora_indicators[i] = s.dora[i];
  }
  return eval;
}

std::vector<NamedHan> lines_of(const HandEval& eval) {
  std::vector<NamedHan> lines;
  for (const YakuLine& line : eval.yaku_lines) {
    if (line.name.empty()) break;
    lines.push_back({cp932_to_utf8_lossy(line.name), line.han});
  }
  return lines;
}

}  // namespace vostel::test
