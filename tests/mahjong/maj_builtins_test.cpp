// The mahjong built-ins as a game's scripts use them: variables exchanged around every call,
// the missing-variable box, argument checks, the settings, and whole games played by the demo's
// mahjong table (assembled from its source) with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "persist/settings.h"
#include "script/general.h"
#include "support/game_folder.h"
#include "support/script_test.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::ScriptGame;

std::string table_source() {
  const std::filesystem::path demo = std::filesystem::path(VOSTEL_DEMO_INPUT).parent_path();
  return test::read_file((demo / "scripts" / "mahjong.vasm").string());
}

// The debug log's texts (UTF-8), one a line, without the time stamps.
std::vector<std::string> log_lines(const ScriptGame& g) {
  const std::string log = cp932_to_utf8_lossy(test::read_file(g.dir / "debugout.log"));
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t blank = line.find(' ');
    lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return lines;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        std::string_view start) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.starts_with(start)) out.push_back(l);
  }
  return out;
}

TEST(MahjongBuiltinsTest, EveryMissingVariableIsShownOncePerCall) {
  ScriptGame g;
  g.module("start", R"(.entry main
main:
  sys maj_difficulty 0
  stp.i @d@GLOBAL
  push.i 0
  stp.i @M_my_score@GLOBAL
  sysp maj_set_winds 0
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  const std::string boxes = g.box_texts();
  EXPECT_EQ(boxes.find("item[@M_my_score@GLOBAL]"), std::string::npos);
  EXPECT_NE(boxes.find("item[@M_my_pre_te#@GLOBAL]が発見できませんでした"), std::string::npos);
  EXPECT_NE(boxes.find("item[#kuitan@CONFIG]が発見できませんでした"), std::string::npos);
  EXPECT_NE(boxes.find("item[@InSuv@GLOBAL]が発見できませんでした"), std::string::npos);
  // 65 variables of the table are missing; each is shown once, not again by the export.
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 65);
  EXPECT_EQ(g.global_int("@d@GLOBAL"), 0);
}

TEST(MahjongBuiltinsTest, DifficultyAndSpeedComeFromTheSettings) {
  ScriptGame g;
  g.engine.settings->nanido = 4;
  g.engine.settings->game_speed = 2;
  g.module("start", R"(.entry main
main:
  sys maj_difficulty 0
  stp.i @d@GLOBAL
  sys maj_game_speed 0
  stp.i @s@GLOBAL
  ret
)");
  g.run();
  EXPECT_EQ(g.global_int("@d@GLOBAL"), 4);
  EXPECT_EQ(g.global_int("@s@GLOBAL"), 2);
  EXPECT_EQ(g.box_texts(), "");
}

// The table's setup from the demo module, then the test's own steps.
std::string with_table(std::string_view steps) {
  return table_source() + "\n.function $test@GLOBAL\n  callp $mj_setup@GLOBAL 0\n" +
         std::string(steps) + "\n  ret\n";
}

TEST(MahjongBuiltinsTest, ArgumentsOutOfRangeAreReported) {
  ScriptGame g;
  g.module("probe", with_table(R"(
  sysp maj_build_wall 0
  push.i 10
  push.i 4
  sys maj_pon 2
  stp.i @pon@GLOBAL
  push.i 3
  sys maj_com_draw 1
  stp.i @draw@GLOBAL
  push.i -1
  sysp maj_sort_hand 1)"));
  g.module("start", R"(.entry main
main:
  push.s "$test@GLOBAL"
  push.s "probe"
  sysp call_module_function_by_name 2
  ret
)");
  g.run();
  EXPECT_EQ(g.global_int("@pon@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@draw@GLOBAL"), 0);
  const std::string boxes = g.box_texts();
  EXPECT_NE(boxes.find("maj_pon : プレイヤー番号[4]は0から3までです"), std::string::npos);
  EXPECT_NE(boxes.find("maj_com_draw : コンピュータ番号[3]は0から2までです"), std::string::npos);
  EXPECT_NE(boxes.find("maj_sort_hand : プレイヤー番号[-1]"), std::string::npos);
  EXPECT_EQ(g.global_int("@M_pi_tumo_nokori@GLOBAL"), 70);
}

// A whole game of East and South rounds: it ends, every hand's result is logged, the points
// only ever change hands, and the same seed plays the same game again.
std::vector<std::string> play_hanchan(uint32_t seed) {
  ScriptGame g;
  random_seed(g.engine, seed);
  g.module("mahjong", table_source());
  g.module("start", R"(.entry main
main:
  push.i 1
  stp.i @MJ_hanchan@GLOBAL
  push.s "mahjong"
  sysp load_library 1
  ret
)");
  EXPECT_EQ(g.run("start", 100), kTurnRestart);
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global_int("@M_ba_kaze@GLOBAL"), 2);
  return log_lines(g);
}

TEST(MahjongBuiltinsTest, FourPlayerGameEndsAndPointsSumToZero) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    const std::vector<std::string> lines = play_hanchan(seed);
    const std::vector<std::string> results = lines_starting(lines, "和了");
    const std::vector<std::string> draws = lines_starting(lines, "流局");
    const std::vector<std::string> scores = lines_starting(lines, "点数");
    ASSERT_GE(results.size() + draws.size(), 8u) << seed;
    EXPECT_EQ(scores.size(), results.size() + draws.size());
    for (const std::string& s : scores) EXPECT_TRUE(s.ends_with("合計 1000 ")) << s;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("半荘終了、局数")) << lines.back();
    EXPECT_EQ(play_hanchan(seed), lines) << "seed " << seed << " played another game";
  }
}

// The demo's table as the start module of a game folder, run by the program headless on the
// virtual clock: 100 hands of computer players, every result in the debug log, then the end.
TEST(MahjongBuiltinsTest, DemoTablePlaysAHundredHands) {
  test::GameFolder game;
  game.module("start", table_source());
  EXPECT_EQ(game.run(), 0);
  EXPECT_EQ(game.boxes(), "");
  std::istringstream in(game.log_texts());
  int hands = 0;
  int wins = 0;
  int sums = 0;
  bool ended = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("和了")) ++wins;
    if (line.starts_with("和了") || line.starts_with("流局")) ++hands;
    if (line.starts_with("点数") && line.ends_with("合計 1000 ")) ++sums;
    if (line == "麻雀卓：終わり、局数 100 ") ended = true;
  }
  EXPECT_EQ(hands, 100);
  EXPECT_EQ(sums, 100);
  EXPECT_GT(wins, 20);
  EXPECT_TRUE(ended) << game.log_texts();
}

}  // namespace
}  // namespace vostel
