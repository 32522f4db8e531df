// What the script interface evaluates: the context built from the tables, the exported result
// numbers, waits and furiten.
#include "mahjong/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mahjong/hand_builder.h"

namespace vostel {
namespace {

class RecordingBox final : public PlainBox {
 public:
  void show(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

std::vector<int32_t> indicators(const HandEval& e) {
  std::vector<int32_t> out;
  for (const int32_t t : e.dora_indicators) {
    if (t == kEndOfList) break;
    out.push_back(t);
  }
  return out;
}

TEST(MahjongEvaluationTest, DoraIndicatorsFollowTheRules) {
  MahjongGame g;
  g.dora = filled_array<int32_t, kDoraSlots>(kEndOfList);
  g.ura_dora = filled_array<int32_t, kDoraSlots>(kEndOfList);
  g.dora[0] = 10;
  g.dora[1] = 20;
  g.ura_dora[0] = 30;
  g.ura_dora[1] = 40;
  g.com_riichi[1] = 1;
  struct Case {
    int32_t rule_switch, kandora, uradora, player;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {0, 0, 0, 1, {10, 20, 30, 40}},  // the options are ignored
      {0, 0, 0, 0, {10, 20}},          // no riichi, no ura
      {1, 1, 1, 1, {10, 20, 30, 40}},
      {1, 0, 1, 1, {10, 30}},  // only the first of each
      {1, 1, 0, 1, {10, 20}},  // no ura
      {1, 0, 0, 1, {10}},
  };
  for (const Case& c : cases) {
    g.rules.rule_switch = c.rule_switch;
    g.rules.kandora = c.kandora;
    g.rules.uradora = c.uradora;
    EXPECT_EQ(indicators(eval_context(g, c.player)), c.expected)
        << c.rule_switch << c.kandora << c.uradora << c.player;
  }
  // Full lists fit the context whole.
  for (int i = 0; i < kDoraSlots; ++i) g.dora[i] = g.ura_dora[i] = 100 + i;
  g.rules.rule_switch = 0;
  EXPECT_EQ(indicators(eval_context(g, 1)).size(), 24u);
}

TEST(MahjongEvaluationTest, ContextComesFromThePlayersTables) {
  MahjongGame g;
  g.self_draw = 1;
  g.round_wind = 1;
  g.after_kan = 1;
  g.first_turn = 1;
  g.last_tile = 1;
  g.my_riichi = 2;
  g.my_ippatsu = 1;
  g.my_wind = 3;
  g.my_hand[0] = 123;
  g.com_wind[2] = 2;
  g.com_hand[2][0] = 55;
  const HandEval me = eval_context(g, kHuman);
  EXPECT_EQ(me.self_draw, 1);
  EXPECT_EQ(me.round_wind, 1);
  EXPECT_EQ(me.after_kan + me.first_turn + me.last_tile, 3);
  EXPECT_EQ(me.riichi, 2);
  EXPECT_EQ(me.ippatsu, 1);
  EXPECT_EQ(me.own_wind, 3);
  EXPECT_EQ(me.hand[0], 123);
  const HandEval com = eval_context(g, 2);
  EXPECT_EQ(com.own_wind, 2);
  EXPECT_EQ(com.riichi, 0);
  EXPECT_EQ(com.hand[0], 55);
}

// After an evaluation with nine yaku the eighth number is "その他" (0).
TEST(MahjongEvaluationTest, ExportedResultOfNineYaku) {
  MahjongGame g;
  g.com_hand[0] = test::make_hand("111m999m555z66z77z", "6z").hand;
  g.com_riichi[0] = 1;
  g.com_ippatsu[0] = 1;
  g.com_wind[0] = 1;
  g.last_tile = 1;
  EXPECT_EQ(maj_evaluate(g, 0), 320);
  RecordingBox box;
  const ExportedResult r = maj_export_result(g, box);
  EXPECT_EQ(r.yaku_numbers, (std::array<int32_t, kYakuLines>{39, 40, 24, 19, 25, 27, 20, 0}));
  EXPECT_EQ(r.yaku_han, (std::array<int32_t, kYakuLines>{1, 1, 2, 3, 2, 2, 2, 3}));
  EXPECT_EQ(r.ron_points, 320);
  EXPECT_EQ(r.limit_class, 5);
  EXPECT_EQ(r.riichi, 1);
  EXPECT_EQ(r.own_wind, 1);
  EXPECT_TRUE(box.shown.empty());

  // Fewer lines end with -1; no win exports zeros.
  g.com_hand[0] = test::make_hand("123m456p789s23s55z", "1s").hand;
  g.self_draw = 1;
  g.last_tile = 0;
  ASSERT_GT(maj_evaluate(g, 0), 0);
  const ExportedResult few = maj_export_result(g, box);
  EXPECT_EQ(few.yaku_numbers[2], 41);  // 自摸
  EXPECT_EQ(few.yaku_numbers[3], -1);
  EXPECT_EQ(few.self_draw, 1);
  g.com_hand[0][13] = 10;
  EXPECT_EQ(maj_evaluate(g, 0), 0);
  const ExportedResult none = maj_export_result(g, box);
  EXPECT_EQ(none.yaku_numbers[0], -1);
  EXPECT_EQ(none.ron_points, 0);
}

TEST(MahjongEvaluationTest, WaitsAndFuriten) {
  MahjongGame g;
  g.my_hand = test::make_hand("123m456p789s11z23s", "").hand;
  g.my_discards = filled_array<int32_t, kDiscardSlots>(kEndOfList);
  EXPECT_EQ(maj_waits(g, kHuman), 2);
  EXPECT_EQ(maj_is_furiten(g, kHuman), 0);
  g.my_discards[0] = 350;
  g.my_discards[1] = 241;  // 4s
  EXPECT_EQ(maj_is_furiten(g, kHuman), 1);
  // A list without its end mark is read to its end and no further.
  g.my_discards.fill(350);
  g.my_discards[kDiscardSlots - 1] = 210;
  EXPECT_EQ(maj_is_furiten(g, kHuman), 1);
  // The self-draw question looks at all fourteen tiles.
  g.my_hand[kWinSlot] = 240;
  g.self_draw = 1;
  EXPECT_EQ(maj_can_tsumo(g), 1);
  g.my_hand[kWinSlot] = 250;
  EXPECT_EQ(maj_can_tsumo(g), 0);
}

}  // namespace
}  // namespace vostel
