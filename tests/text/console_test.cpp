// The message console as a game author sees it: a dialogue printed by the real program with
// --text-log, the speaker-name and line events in the debug log, control records built by the
// text instructions (fonts with defaults, waits on the virtual clock, no-wait), the page-full
// restart, and a page replayed from the history with its voice marks listed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "resource/environment.h"
#include "shell/window.h"
#include "support/forged_name.h"
#include "support/game_folder.h"
#include "support/script_test.h"
#include "support/value_probe.h"
#include "text/console.h"
#include "text/control_record.h"
#include "text/engine_console.h"
#include "text/engine_text.h"
#include "text/freetype_rasterizer.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;

bool have_japanese_face() {
  FreeTypeRasterizer raster;
  return !raster.face_file(sjis("ＭＳ ゴシック")).empty();
}

// Handlers that write each console event to the debug log (the name with its text).
std::string event_loggers() {
  struct Logged {
    const char* name;
    uint32_t hash;
    bool text_argument;
  };
  const Logged events[] = {{"name", kEventSpeakerName, true}, {"line", kEventLineDrawn, false},
                           {"clear", kEventClear, false},     {"newline", kEventNewLine, false},
                           {"start", kEventTextStart, false}, {"wait", kEventPageWait, false}};
  std::string functions;
  std::string registering;
  for (const Logged& e : events) {
    functions += std::string(".function $on_") + e.name + "@GLOBAL\n";
    if (e.text_argument) functions += "  load.s _arg local slot=-2\n";
    functions += std::string("  push.s \"") + e.name + "\"\n  sysp debugout " +
                 (e.text_argument ? "2" : "1") + "\n  push.i 0\n  ret\n";
    registering += std::string("  push.i $on_") + e.name + "@GLOBAL\n  push.s " +
                   test::vasm_literal(test::name_with_hash(e.hash)) + "\n  sysp event_add 2\n";
  }
  return functions + ".entry main\nmain:\n" + registering;
}

// The console on a new 640 x 480 page, its area 200 x 100 at (20, 20).
constexpr const char* kConsoleSetup =
    "  push.i 480\n  push.i 640\n  sys page_create 2\n  stp.i @p@GLOBAL\n"
    "  push.i 100\n  push.i 200\n  push.i 20\n  push.i 20\n  load.i @p@GLOBAL\n"
    "  sysp console_set 5\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(ConsoleTest, ADialogueWithASpeakerIsBrokenIntoIndentedLines) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + event_loggers() + kConsoleSetup + R"(
  text "佐藤「こんにちは、今日はいい天気ですね」"
  show
  ctrl "p"
  sys console_abs_x 0
  sys console_abs_y 0
  sysp debugout 2
  sysp system_end 0
)");
  std::string out;
  EXPECT_EQ(game.run({"--text-log", "--exit-after", "5000"}, &out), 0) << game.boxes();
  // Ten characters of 20 fill the 200 pixels; the quote's continuation starts behind 「 + 1.
  EXPECT_EQ(lines_of(out),
            (std::vector<std::string>{"【佐藤】「こんにちは、今日は", "いい天気ですね」"}));
  // The events in order, then the pen: on the second line (y 20 + 25), at left + indent + eight
  // characters (20 + 21 + 160).
  EXPECT_EQ(game.log_texts(), "start \nname 佐藤 \nline \nline \nwait \n45 201 \n");
}

TEST(ConsoleTest, ControlRecordsSetTheFontAndWaitOnTheClock) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + ".entry main\nmain:\n" + kConsoleSetup + R"(
  push.i 24
  push.i -1
  push.i -1
  push.s ""
  push.i -1
  ctrl "f"
  ctrl "n"
  sys console_get_y 0
  sys console_font_size 0
  sysp debugout 2
  sys timer_get 0
  push.i 1000
  ctrl "t"
  sys timer_get 0
  ctrl "z"
  push.i 1000
  ctrl "t"
  sys timer_get 0
  sysp debugout 3
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "10000"}), 0) << game.boxes();
  const std::vector<std::string> lines = lines_of(game.log_texts());
  ASSERT_EQ(lines.size(), 2u) << game.log_texts();
  EXPECT_EQ(lines[0], "24 30 ");  // size 24, and the pitch 24 x 5 / 4 that -1 stands for
  int64_t t[3] = {};
  std::istringstream(lines[1]) >> t[2] >> t[1] >> t[0];
  EXPECT_GE(t[1] - t[0], 1000);
  EXPECT_LT(t[1] - t[0], 1100);
  EXPECT_LT(t[2] - t[1], 50) << "no-wait skips the second time record";
}

TEST(ConsoleTest, TextBelowTheAreaStartsAgainAtTheTopAndNarrowAreasStillAdvance) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + event_loggers() + R"(
  push.i 480
  push.i 640
  sys page_create 2
  stp.i @p@GLOBAL
  push.i 100
  push.i 5
  push.i 20
  push.i 20
  load.i @p@GLOBAL
  sysp console_set 5
  push.i 200
  push.i 20
  sysp console_pos_set 2
  text "あいう"
  show
  sys console_abs_y 0
  sysp debugout 1
  sysp system_end 0
)");
  std::string out;
  EXPECT_EQ(game.run({"--text-log", "--exit-after", "5000"}, &out), 0) << game.boxes();
  // Below the area: the page-full event, then one character per line from the top.
  EXPECT_EQ(game.log_texts(), "start \nclear \nline \nline \nline \n70 \n");
  EXPECT_EQ(lines_of(out), (std::vector<std::string>{"あ", "い", "う"}));
}

struct ReplayGame : test::ScriptGame {
  ReplayGame() {
    env_load_text(engine, "CLIENT_WIDTH 640\nCLIENT_HEIGHT 480\n");
    create_window(engine);
  }
};

TEST(ConsoleTest, AReplayWithoutWaitListsTheVoiceMarksOfThePage) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  ReplayGame g;
  History& h = console(g.engine).history;
  history_append(h, "w", true);
  history_append(h, "c0x000000ff0xffffffff", true);
  history_append(h, "v0voice01", true);
  history_append(h, sjis("「こんにちは」"), false);
  history_append(h, "p", true);
  history_append(h, "w", true);
  history_append(h, sjis("次のページ"), false);
  const int32_t colour_before = console(g.engine).s.colour;
  g.module("start", test::entry_module(
                        "push.i 480 | push.i 640 | sys page_create 2 | stp.i @p@GLOBAL | "
                        "push.i 200 | push.i 400 | push.i 30 | push.i 10 | load.i @p@GLOBAL | "
                        "sysp console_set 5 | push.i -1 | sys backlog_prev_clear 1 | "
                        "sys backlog_prev_clear 1 | sysp backlog_replay_nowait 1 | "
                        "sys console_voice_count 0 | stp.i @count@GLOBAL | "
                        "push.i 0 | sys console_voice_name 1 | stp.s @name@GLOBAL | "
                        "push.i 0 | sys console_voice_y 1 | stp.i @y@GLOBAL | "
                        "push.i 0 | sys console_voice_height 1 | stp.i @height@GLOBAL | "
                        "sys console_abs_x 0 | stp.i @x@GLOBAL"));
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@count@GLOBAL"), 1);
  EXPECT_EQ(g.global_text("@name@GLOBAL"), "voice01");
  EXPECT_EQ(g.global_int("@y@GLOBAL"), 30);
  EXPECT_EQ(g.global_int("@height@GLOBAL"), 25);
  EXPECT_EQ(g.global_int("@x@GLOBAL"), 10 + 7 * 20);  // the page's seven characters, then it ends
  EXPECT_EQ(console(g.engine).s.colour, colour_before) << "colours are not replayed";
  EXPECT_FALSE(console(g.engine).nowait);
  // The voice was not played: a missing voice file would have been reported.
  EXPECT_EQ(g.box_messages(), "");
}

TEST(ConsoleTest, AReplayWithWaitsPlaysItsVoices) {
  ReplayGame g;
  History& h = console(g.engine).history;
  history_append(h, "w", true);
  history_append(h, "v0missing_voice", true);
  history_append(h, "p", true);
  g.module("start", test::entry_module("push.i -1 | sysp backlog_replay 1"));
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_NE(g.box_messages().find("missing_voice"), std::string::npos) << g.box_messages();
}

}  // namespace
}  // namespace vostel
