// The yaku of standard hands and seven pairs: each case is a hand built to hold the yaku under
// test and as little else as possible, and the whole list of result lines is checked, so a yaku
// that should not be there shows as well.
#include "mahjong/yaku.h"

#include <gtest/gtest.h>

#include <vector>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

using test::Call;
using test::in;
using test::make_hand;
using test::NamedHan;
using test::Situation;

// rules defaults to a value-initialised MahjongRules, and only the RuleOptions cases override it.
struct YakuCase {
  const char* name;
  HandEval hand;
  std::vector<NamedHan> lines;
  MahjongRules rules = {};
};

template <size_t N>
void expect_lines(const YakuCase (&cases)[N]) {
  for (const YakuCase& c : cases) {
    HandEval eval = c.hand;
    const int32_t points = hand_evaluate(eval, c.rules);
    EXPECT_EQ(test::lines_of(eval), c.lines) << c.name;
    // The score must be positive exactly when lines are expected, so a hand without yaku must
    // score nothing.
    EXPECT_EQ(points > 0, !c.lines.empty()) << c.name;
  }
}

// No yaku of its own: runs in three suits, an edge wait, a terminal pair.
HandEval plain() { return make_hand("123m456p789s12s99s", "3s"); }

TEST(MahjongYakuTest, SituationYaku) {
  // Situation lines come out in a fixed order: riichi, ippatsu, last tile, after a kan, then
  // self-draw, as the all-at-once case lists them. Ippatsu without riichi, and a self-draw on an
  // open hand, add nothing.
  const YakuCase cases[] = {
      {"nothing", plain(), {}},
      {"riichi", in({.riichi = 1}, plain()), {{"立直", 1}}},
      {"double riichi", in({.riichi = 2}, plain()), {{"ダブル立直", 2}}},
      {"ippatsu", in({.riichi = 1, .ippatsu = 1}, plain()), {{"立直", 1}, {"一発", 1}}},
      {"ippatsu needs riichi", in({.ippatsu = 1}, plain()), {}},
      {"self-draw", in({.self_draw = 1}, plain()), {{"自摸", 1}}},
      {"self-draw of an open hand",
       in({.self_draw = 1}, make_hand("456p789s12s99s", "3s", {{kChi, "123m"}})),
       {}},
      {"last tile, even on a discard", in({.last_tile = 1}, plain()), {{"ハイテイ", 1}}},
      {"after a kan", in({.after_kan = 1}, plain()), {{"嶺上開花", 1}}},
      {"all at once",
       in({.self_draw = 1, .riichi = 1, .after_kan = 1, .ippatsu = 1, .last_tile = 1}, plain()),
       {{"立直", 1}, {"一発", 1}, {"ハイテイ", 1}, {"嶺上開花", 1}, {"自摸", 1}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakuTest, Pinfu) {
  // The 23s wait is two-sided and takes 1s or 4s, unlike the edge waits 89m on 7m and 12s on 3s
  // below, which lose pinfu.
  const HandEval high_end = make_hand("123m456p789s23s55m", "4s");
  const YakuCase cases[] = {
      {"high end of a run", high_end, {{"平和", 1}}},
      {"low end of a run", make_hand("123m456p789s56s55m", "4s"), {{"平和", 1}}},
      {"self-draw", in({.self_draw = 1}, high_end), {{"平和", 1}, {"自摸", 1}}},
      {"edge 7", in({.riichi = 1}, make_hand("123m456p789s89m55m", "7m")), {{"立直", 1}}},
      {"edge 3", in({.riichi = 1}, make_hand("456m456p789s12s55m", "3s")), {{"立直", 1}}},
      {"pair of the own wind",
       in({.riichi = 1}, make_hand("123m456p789s23s22z", "4s")),
       {{"立直", 1}}},
      {"open", make_hand("456p789s23s55m", "4s", {{kChi, "123m"}}), {}},
  };
  expect_lines(cases);

  // hand_evaluate fills fu in the evaluation. The self-drawn pinfu is expected at 20 fu, ten fewer
  // than the same hand won on a discard.
  HandEval ron = high_end;
  hand_evaluate(ron, MahjongRules{});
  EXPECT_EQ(ron.fu, 30);
  HandEval draw = in({.self_draw = 1}, high_end);
  hand_evaluate(draw, MahjongRules{});
  EXPECT_EQ(draw.fu, 20);
}

TEST(MahjongYakuTest, HandShapeYaku) {
  // Flushes, the straight, three colour runs and both outside hands score one han less once
  // opened. Twin runs vanish when opened, while all simples keeps its one han.
  const YakuCase cases[] = {
      {"little three dragons",
       make_hand("123m456p555z666z7z", "7z"),
       {{"小三元", 2}, {"白", 1}, {"発", 1}}},
      {"half flush",
       make_hand("123m456m789m111z2z", "2z"),
       {{"混一色", 3}, {"一気通貫", 2}, {"東", 1}}},
      {"half flush, open",
       make_hand("456m789m111z2z", "2z", {{kChi, "123m"}}),
       {{"混一色", 2}, {"一気通貫", 1}, {"東", 1}}},
      {"full flush", make_hand("123m456m789m234m5m", "5m"), {{"清一色", 6}, {"一気通貫", 2}}},
      {"full flush, open",
       make_hand("456m789m234m5m", "5m", {{kChi, "123m"}}),
       {{"清一色", 5}, {"一気通貫", 1}}},
      {"three kans",
       make_hand("567m5p", "5p", {{kClosedKan, "2222m"}, {kOpenKan, "3333p"}, {kOpenKan, "4444s"}}),
       {{"三槓子", 2}, {"タンヤオ", 1}}},
      {"three colour triplets",
       make_hand("222m222p456m99s", "9s", {{kPon, "222s"}}),
       {{"三色同刻", 2}}},
      {"three colour runs", make_hand("123m123p123s456m9s", "9s"), {{"三色同順", 2}}},
      {"three colour runs, open",
       make_hand("123m123p456m9s", "9s", {{kChi, "123s"}}),
       {{"三色同順", 1}}},
      {"three climbing triplets",
       make_hand("222m333m567p9s", "9s", {{kPon, "444m"}}),
       {{"三連刻", 2}}},
      {"three concealed triplets", make_hand("111m333p555s678m9s", "9s"), {{"三暗刻", 2}}},
      {"twin runs", make_hand("112233m456p789s4s", "4s"), {{"一盃口", 1}}},
      {"twin runs, open", make_hand("123m456p789s4s", "4s", {{kChi, "123m"}}), {}},
      // Two twin runs outscore the seven pairs that the same tiles make.
      {"two twin runs", make_hand("112233m445566p7s", "7s"), {{"二盃口", 3}}},
      {"all triplets",
       make_hand("444s777m9s", "9s", {{kPon, "222m"}, {kPon, "333p"}}),
       {{"対々和", 2}}},
      {"straight", make_hand("123m456m789m234p9s", "9s"), {{"一気通貫", 2}}},
      {"straight, open", make_hand("123m456m234p9s", "9s", {{kChi, "789m"}}), {{"一気通貫", 1}}},
      {"outside hand", make_hand("123m789p999s111z5z", "5z"), {{"チャンタ", 2}, {"東", 1}}},
      {"outside hand, open",
       make_hand("789p999s111z5z", "5z", {{kChi, "123m"}}),
       {{"チャンタ", 1}, {"東", 1}}},
      {"terminals in every set", make_hand("123m789p789s999m1s", "1s"), {{"ジュンチャン", 3}}},
      {"terminals in every set, open",
       make_hand("789p789s999m1s", "1s", {{kChi, "123m"}}),
       {{"ジュンチャン", 2}}},
      {"all terminals and honours replace the outside hand",
       make_hand("111s999s1z", "1z", {{kPon, "111m"}, {kPon, "999p"}}),
       {{"対々和", 2}, {"混老頭", 2}}},
      {"all simples", make_hand("234m456p678s345s5m", "5m"), {{"タンヤオ", 1}}},
      {"all simples, open", make_hand("456p678s345s5m", "5m", {{kChi, "234m"}}), {{"タンヤオ", 1}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakuTest, ValueHonours) {
  // With the default winds, 111z and 222z are the round wind and the own wind, one han each.
  // Making both winds the same gives one triplet a 2-han double line and leaves the other worth
  // nothing.
  const HandEval east_south = make_hand("111z222z123m456p9s", "9s");
  const YakuCase cases[] = {
      {"round and own wind", east_south, {{"東", 1}, {"南", 1}}},
      {"the lower wind first",
       in({.own_wind = 3, .round_wind = 1}, make_hand("222z444z123m456p9s", "9s")),
       {{"南", 1}, {"北", 1}}},
      {"double East", in({.own_wind = 0, .round_wind = 0}, east_south), {{"ダブ東", 2}}},
      {"double South", in({.own_wind = 1, .round_wind = 1}, east_south), {{"ダブ南", 2}}},
      {"a guest wind is worth nothing",
       in({.riichi = 1}, make_hand("333z123m456p789s9s", "9s")),
       {{"立直", 1}}},
      {"dragons", make_hand("555z777z123m456p9s", "9s"), {{"白", 1}, {"中", 1}}},
      {"a dragon pair is worth nothing",
       in({.riichi = 1}, make_hand("123m456p789s23s66z", "4s")),
       {{"立直", 1}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakuTest, SevenPairs) {
  const HandEval pairs = make_hand("1122m3344p5566s7z", "7z");
  const YakuCase cases[] = {
      {"seven pairs", pairs, {{"七対子", 2}}},
      {"in the engine's order",
       in({.self_draw = 1, .riichi = 1, .ippatsu = 1, .last_tile = 1}, pairs),
       {{"立直", 1}, {"一発", 1}, {"七対子", 2}, {"ハイテイ", 1}, {"自摸", 1}}},
      {"half flush", make_hand("1133557799m11z7z", "7z"), {{"混一色", 3}, {"七対子", 2}}},
      {"full flush", make_hand("1133557799m224m", "4m"), {{"清一色", 6}, {"七対子", 2}}},
      {"terminals and honours",
       make_hand("1199m1199p1199s1z", "1z"),
       {{"混老頭", 2}, {"七対子", 2}}},
      {"all simples", make_hand("2233m4466p5577s8s", "8s"), {{"七対子", 2}, {"タンヤオ", 1}}},
      {"dora", in({.dora = {10}}, pairs), {{"七対子", 2}, {"ドラドラ", 2}}},
  };
  expect_lines(cases);

  // Seven pairs is fixed at 25 fu, and at 2 han that gives 16 ron points.
  HandEval eval = pairs;
  hand_evaluate(eval, MahjongRules{});
  EXPECT_EQ(eval.fu, 25);
  EXPECT_EQ(eval.ron_points, 16);
}

TEST(MahjongYakuTest, DoraLines) {
  // Each dora entry is an indicator tile. Tiles 10 and 11 are kind 1 and point at 2m, which
  // plain() holds once. Tiles 280 and 281 are kind 28 and point at 9s, which it holds three times.
  // So {280, 10, 11} counts 3 + 1 + 1 = 5, and five or more share the ドラ爆 line.
  const YakuCase cases[] = {
      {"one", in({.riichi = 1, .dora = {10}}, plain()), {{"立直", 1}, {"ドラ", 1}}},
      {"two", in({.riichi = 1, .dora = {10, 11}}, plain()), {{"立直", 1}, {"ドラドラ", 2}}},
      {"three", in({.riichi = 1, .dora = {280}}, plain()), {{"立直", 1}, {"ドラ３", 3}}},
      {"four", in({.riichi = 1, .dora = {280, 10}}, plain()), {{"立直", 1}, {"ドラ４", 4}}},
      {"five", in({.riichi = 1, .dora = {280, 10, 11}}, plain()), {{"立直", 1}, {"ドラ爆", 5}}},
      {"seven", in({.riichi = 1, .dora = {280, 281, 10}}, plain()), {{"立直", 1}, {"ドラ爆", 7}}},
  };
  expect_lines(cases);
}

TEST(MahjongYakuTest, RuleOptions) {
  const HandEval open_simples = make_hand("456p678s345s5m", "5m", {{kChi, "234m"}});
  const HandEval pinfu_draw = in({.self_draw = 1}, make_hand("123m456p789s23s55m", "4s"));
  // 456p holds 150, a red five.
  const HandEval red = in({.riichi = 1}, plain());
  // Without rule_switch the option fields are ignored: open tanyao counts, self-drawn pinfu
  // counts, and red fives do not. Two players count red fives even so.
  const YakuCase cases[] = {
      {"open tanyao, options ignored", open_simples, {{"タンヤオ", 1}}, {.kuitan = 0}},
      {"open tanyao, kuitan off", open_simples, {}, {.rule_switch = 1, .kuitan = 0}},
      {"open tanyao, kuitan on", open_simples, {{"タンヤオ", 1}}, {.rule_switch = 1, .kuitan = 1}},
      {"pinfu self-draw, options ignored", pinfu_draw, {{"平和", 1}, {"自摸", 1}}, {}},
      {"pinfu self-draw, tumopin off", pinfu_draw, {{"自摸", 1}}, {.rule_switch = 1}},
      {"pinfu self-draw, tumopin on",
       pinfu_draw,
       {{"平和", 1}, {"自摸", 1}},
       {.rule_switch = 1, .tumopin = 1}},
      {"red fives, options ignored", red, {{"立直", 1}}, {.akau = 1}},
      {"red fives, akau on", red, {{"立直", 1}, {"ドラ", 1}}, {.rule_switch = 1, .akau = 1}},
      {"red fives, two players", red, {{"立直", 1}, {"ドラ", 1}}, {.players = 2}},
      {"red fives, three players", red, {{"立直", 1}}, {.rule_switch = 1, .players = 3}},
  };
  expect_lines(cases);

  HandEval no_pinfu = pinfu_draw;
  // Only rule_switch is set, so tumopin stays 0 and the self-draw is scored without pinfu. The
  // added fu lift the hand off 20, and it rounds up to 30.
  hand_evaluate(no_pinfu, MahjongRules{.rule_switch = 1});
  EXPECT_EQ(no_pinfu.fu, 30) << "22 fu, rounded";
}

}  // namespace
}  // namespace vostel
