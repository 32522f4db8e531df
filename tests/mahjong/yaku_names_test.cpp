/*
 * Checks the yaku name table and the lookup from a line of text to a yaku number. kExpected holds
 * each name in UTF-8 by index, and the tests convert both ways through cp932, so yaku_name must
 * hold the cp932 bytes. yaku_number takes a box and shows any name it cannot match. RecordingBox
 * collects those texts, and the engine's plain box displays them.
 */
#include "mahjong/yaku_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "mahjong/engine_box.h"
#include "support/test_engine.h"

namespace vostel {
namespace {

const char* const kExpected[kYakuNameCount] = {
    "その他",   "天和",         "地和",     "人和",     "九連宝燈", "緑一色",     "大車輪",
    "字一色",   "大三元",       "百万石",   "四槓子",   "四連刻",   "清老頭",     "大四喜",
    "小四喜",   "四暗刻単騎",   "四暗刻",   "国士無双", "清一色",   "混一色",     "混老頭",
    "二盃口",   "ジュンチャン", "三槓子",   "小三元",   "三暗刻",   "三連刻",     "対々和",
    "七対子",   "一気通貫",     "三色同刻", "三色同順", "チャンタ", "ダブル立直", "ハイテイ",
    "嶺上開花", "タンヤオ",     "平和",     "一盃口",   "立直",     "一発",       "自摸",
    "ダブ東",   "ダブ南",       "ダブ西",   "ダブ北",   "東",       "南",         "西",
    "北",       "白",           "発",       "中",       "ドラドラ", "ドラ３",     "ドラ４",
    "ドラ５",   "ドラ６",       "ドラ７",   "ドラ８",   "ドラ爆",   "ドラ",
};

class RecordingBox : public PlainBox {
 public:
  void show(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

TEST(MahjongYakuNamesTest, NamesAreTheEnginesShiftJisTexts) {
  for (int i = 0; i < kYakuNameCount; ++i) {
    const std::string_view name = yaku_name(static_cast<Yaku>(i));
    // A failed conversion becomes "?", which matches no expected name, so it fails visibly.
    EXPECT_EQ(cp932_to_utf8(name).value_or("?"), kExpected[i]) << i;
    EXPECT_EQ(name, utf8_to_cp932(kExpected[i]).value_or("?")) << i;
  }
}

TEST(MahjongYakuNamesTest, EveryNameHasItsOwnNumber) {
  RecordingBox box;
  for (int i = 0; i < kYakuNameCount; ++i) {
    EXPECT_EQ(yaku_number(yaku_name(static_cast<Yaku>(i)), box), i) << kExpected[i];
  }
  // Index 0 also finds its own name, so no known name is ever reported as unknown.
  EXPECT_TRUE(box.shown.empty());
}

TEST(MahjongYakuNamesTest, TheFirstNameThatStartsALineNamesIt) {
  RecordingBox box;
  const struct {
    const char* line;
    int32_t number;
  } cases[] = {
      {"四暗刻単騎", 15}, {"四暗刻", 16}, {"ドラ爆", 60},       {"ドラドラ", 53},
      {"ドラ", 61},       {"ドラ９", 61}, {"立直ボーナス", 39},
  };
  // The first table entry that starts the line wins, so table order decides. 四暗刻単騎 (15) comes
  // before 四暗刻 (16), and ドラドラ (53) before ドラ (61). ドラ９ falls to ドラ because none of ドラ３ to ドラ８ is a
  // prefix of it.
  for (const auto& c : cases) {
    EXPECT_EQ(yaku_number(*utf8_to_cp932(c.line), box), c.number) << c.line;
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST(MahjongYakuNamesTest, AnUnknownNameIsShownAndNumberedZero) {
  RecordingBox box;
  const std::string name = *utf8_to_cp932("流し満貫");
  EXPECT_EQ(yaku_number(name, box), 0);
  EXPECT_EQ(box.shown, std::vector<std::string>{name});
  // The empty line matches nothing and is shown as well, as the second box entry.
  EXPECT_EQ(yaku_number("", box), 0);
  EXPECT_EQ(box.shown.size(), 2u);
}

// Through the engine the name appears in a box without icon, as it stands (never as a format).
TEST(MahjongYakuNamesTest, TheEngineShowsAnUnknownNameInAPlainBox) {
  test::TempDir dir;
  test::TestEngine t(dir.path());
  EnginePlainBox box(t.engine);
  EXPECT_EQ(yaku_number(*utf8_to_cp932("流し満貫%s"), box), 0);
  ASSERT_EQ(t.platform.boxes().size(), 1u);
  EXPECT_EQ(t.platform.boxes()[0].text, "流し満貫%s");
  EXPECT_EQ(t.platform.boxes()[0].kind, BoxKind::kPlain);
}

}  // namespace
}  // namespace vostel
