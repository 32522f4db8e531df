// The yaku of one reading. Every yaku is collected first; the eight result lines are built from
// the finished list, so folding the later yaku into one line can neither lose nor double a han.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/decompose.h"
#include "mahjong/hand_eval.h"
#include "mahjong/hand_facts.h"
#include "mahjong/rules.h"
#include "mahjong/yaku_names.h"

namespace vostel {

// Left uninitialised on purpose: only the first `count` entries of a list are ever read, and an
// evaluation keeps a list per reading.
struct YakuEntry {
  Yaku yaku;
  int32_t han;
};

// More than any hand can hold at once: the longest list of checks gives 25.
inline constexpr int kMaxYaku = 32;

struct YakuList {
  std::array<YakuEntry, kMaxYaku> items;
  int count = 0;
  int32_t yaku_han = 0;  // dora left out: a hand needs some to win
  int32_t total_han = 0;

  void add(Yaku yaku, int32_t han);
  bool has(Yaku yaku) const;
  void remove(Yaku yaku);
};

// Collects the reading's yaku (yakuman alone when there is one), sets its total han, and its fu
// for pinfu, for no yaku (-1) and for the 20-fu rule.
YakuList hand_yaku(HandDecomposition& d, const HandEval& eval, const HandFacts& facts,
                   const MahjongRules& rules);

// The eight result lines of a list: from the ninth yaku on, the eighth line becomes "その他"
// with the han of the eighth and every later yaku.
std::array<YakuLine, kYakuLines> yaku_lines(const YakuList& list);

// The yakuman of a standard reading, in the engine's order.
void collect_yakuman(const HandDecomposition& d, const HandEval& eval, const HandFacts& facts,
                     YakuList& list);
// The first-turn yakuman, which every kind of reading checks first.
void collect_first_turn(const HandEval& eval, YakuList& list);

}  // namespace vostel
