// The main window as a player uses it, in games run by the real program with timed input: keys
// and clicks reaching the scripts' waits, function keys and menu commands raising the save, load
// and configuration events, the quit question, full screen, the help file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/forged_name.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using ::testing::HasSubstr;
using ::testing::Not;

// A start module whose main thread reports every click_wait answer.
const char* const kClickLogger = R"(
.entry main
main:
  sys click_wait 0
  push.s "click"
  sysp debugout 2
  jmp main
)";

int run_with_input(GameFolder& game, const std::string& input, std::vector<std::string> more = {}) {
  test::write_file(game.dir / "input.txt", input);
  std::vector<std::string> args{"--exit-after", "20000", "--input", game.dir / "input.txt"};
  args.insert(args.end(), more.begin(), more.end());
  return game.run(args);
}

TEST(MainWindowTest, KeysClicksAndTheWheelEndClickWaits) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + kClickLogger);
  EXPECT_EQ(run_with_input(game,
                           "100 click left 10 10\n"
                           "300 key RETURN\n"
                           "500 key ESCAPE\n"
                           "700 click right 20 20\n"
                           "900 wheel 120\n"
                           "1100 wheel -120\n"
                           "1300 key PAGEDOWN\n"
                           "1500 click middle 5 5\n"
                           "1700 key SPACE\n"
                           "1800 key F10\n"  // a key without a slot of the game's
                           "1900 key Q\n"    // a key of its own slot only
                           "2100 quit\n"),
            0)
      << game.boxes();
  EXPECT_EQ(game.log_texts(),
            "click 1 \nclick 1 \nclick 2 \nclick 2 \nclick 8 \nclick 16 \nclick 16 \nclick 4 "
            "\nclick 1 \n");
}

TEST(MainWindowTest, WithEraseOnSpaceSpaceIsTheExtraButton) {
  GameFolder game("TITLEBAR vostel|test\nERASEONSPACE 1\n");
  game.module("start", std::string(kEmptyInit) + kClickLogger);
  EXPECT_EQ(run_with_input(game, "100 key SPACE\n300 key X\n500 quit\n"), 0) << game.boxes();
  EXPECT_EQ(game.log_texts(), "click 32 \nclick 1 \n");
}

// A module that logs the four request events by name.
std::string request_logger(const std::string& extra_main = "") {
  std::string text = kEmptyInit;
  text += ".entry main\n";
  const struct {
    const char* name;
    uint32_t hash;
  } events[] = {
      {"load", 0xAAF02220}, {"save", 0x7CE76169}, {"f12", 0xCA908215}, {"config", 0x24B05F59}};
  for (const auto& e : events) {
    text += std::string(".function $on_") + e.name + "@GLOBAL\n  push.s \"" + e.name +
            "\"\n  sysp debugout 1\n" + extra_main + "  push.i 0\n  ret\n";
  }
  text += "main:\n";
  for (const auto& e : events) {
    text += std::string("  push.i $on_") + e.name + "@GLOBAL\n  push.s " +
            test::vasm_literal(test::name_with_hash(e.hash)) + "\n  sysp event_add 2\n";
  }
  text += "wait:\n  push.i 100000\n  sysp time_wait 1\n  jmp wait\n";
  return text;
}

TEST(MainWindowTest, FunctionKeysAndMenuCommandsRaiseTheRequestEvents) {
  GameFolder game("TITLEBAR vostel|test\nNOCONFIG 1\n");
  game.module("start", request_logger());
  EXPECT_EQ(run_with_input(game,
                           "100 key F3\n"
                           "200 key F3\n"  // the load request is still current
                           "300 key F12\n"
                           "400 key F9\n"      // NOCONFIG: the configuration screen
                           "500 menu 40010\n"  // load again: the current one is 99 now
                           "600 key F2\n"      // saving is not allowed
                           "700 menu 40009\n"  // greyed for the same reason
                           "800 menu 40030\n"  // the configuration item
                           "900 menu 40015\n"  // the backlog item is not in this menu
                           "1000 quit\n"),
            0)
      << game.boxes();
  EXPECT_EQ(game.log_texts(), "load \nf12 \nconfig \nload \nconfig \n");
}

TEST(MainWindowTest, AfterTheNextPassTheLoadKeyWorksAgain) {
  GameFolder game;
  // The load screen ends the pass (as a load does): the new pass starts without a current request.
  game.module("start", request_logger("  sysp restart 0\n"));
  EXPECT_EQ(run_with_input(game, "100 key F3\n500 key F3\n900 quit\n"), 0) << game.boxes();
  EXPECT_EQ(game.log_texts(), "load \nload \n");
}

TEST(MainWindowTest, TheConfigurationKeyNeedsNoConfig) {
  GameFolder game;
  game.module("start", request_logger());
  EXPECT_EQ(run_with_input(game, "100 key F9\n200 menu 40030\n300 key F12\n500 quit\n"), 0);
  EXPECT_EQ(game.log_texts(), "f12 \n");
}

// A game that logs a tick every 100 ms until it is ended.
const char* const kTicker = R"(
.entry main
main:
  push.s "tick"
  sysp debugout 1
  push.i 100
  sysp time_wait 1
  jmp main
)";

TEST(MainWindowTest, TheQuitQuestionAnsweredNoGoesOnAndYesEndsInOrder) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + kTicker);
  EXPECT_EQ(run_with_input(game, "50 close\n450 close\n", {"--box-answers", "no,yes"}), 0);
  const std::string boxes = game.boxes();
  auto question = [](const char* answer) {
    return std::string(R"({"answer":")") + answer +
           R"(","buttons":"yes_no","caption":"vostel test","kind":"question",)"
           R"("text":"終了してよろしいですか？"})" +
           "\n";
  };
  EXPECT_EQ(boxes, question("no") + question("yes"));
  // It went on after No: five ticks, the first before the question.
  EXPECT_EQ(game.log_texts(), "tick \ntick \ntick \ntick \ntick \n");
  EXPECT_THAT(game.settings(), HasSubstr("AbnormalTerminateFlg=0"));
}

TEST(MainWindowTest, AltF4AndTheQuitItemAskToo) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + kTicker);
  EXPECT_EQ(run_with_input(game, "50 key ALT+F4\n150 menu 40001\n", {"--box-answers", "no,yes"}),
            0);
  EXPECT_EQ(game.log_texts(), "tick \ntick \n");
  // A signal or the compiler's message ends the game without asking.
  GameFolder quiet;
  quiet.module("start", std::string(kEmptyInit) + kTicker);
  EXPECT_EQ(run_with_input(quiet, "50 quit\n"), 0);
  EXPECT_EQ(run_with_input(quiet, "50 tool 0xA00B\n"), 0);
  EXPECT_EQ(quiet.boxes(), "");
  EXPECT_THAT(quiet.settings(), HasSubstr("AbnormalTerminateFlg=0"));
}

TEST(MainWindowTest, TheFullScreenKeySwitchesOncePerPressAndTheMenuSetsIt) {
  struct Case {
    const char* input;
    const char* win_stat;
  };
  const Case cases[] = {
      {"100 key F4\n", "WinStat=1"},
      {"100 key F4\n200 key F4\n", "WinStat=1"},  // within 1.5 s: once
      {"100 key F4\n1700 key F4\n", "WinStat=0"},
      {"100 key ALT+RETURN\n", "WinStat=1"},
      {"100 key_down ALT\n110 key RETURN\n150 key_up ALT\n", "WinStat=1"},
      {"100 menu 40002\n200 menu 40002\n", "WinStat=1"},
      {"100 menu 40002\n200 menu 40003\n", "WinStat=0"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.module("start", std::string(kEmptyInit) + kTicker);
    EXPECT_EQ(run_with_input(game, std::string(c.input) + "2000 close\n"), 0) << c.input;
    EXPECT_THAT(game.settings(), HasSubstr(c.win_stat)) << c.input;
  }
}

TEST(MainWindowTest, HelpOpensAGameFileOrAWebPageAndNothingElse) {
  struct Case {
    const char* help_file;
    bool file;             // a file of that name is made in the game folder
    const char* launched;  // the argument given to xdg-open; "" for none
  };
  const Case cases[] = {
      {"help\\Index.HTML", true, "/help/index.html"},
      {"https://example.org/manual", false, "https://example.org/manual"},
      {"mailto:someone@example.org", false, "mailto:someone@example.org"},
      {"none", false, ""},
      {"NONE", false, ""},
      {"help\\missing.html", false, ""},
      {"..\\outside.html", false, ""},
      {"file:///etc/passwd", false, ""},
      {"/etc/passwd", false, ""},
      {"help", false, ""},  // a folder
  };
  for (const Case& c : cases) {
    GameFolder game(std::string("TITLEBAR vostel|test\nHELP_FILE ") + c.help_file + "\n");
    test::write_file(game.dir / "help/index.html", "<p>help</p>");
    game.module("start", std::string(kEmptyInit) + kTicker);
    EXPECT_EQ(run_with_input(game, "100 key F1\n200 menu 40028\n300 quit\n"), 0) << c.help_file;
    const std::string boxes = game.boxes();
    if (*c.launched == 0) {
      EXPECT_EQ(boxes, "") << c.help_file;
      continue;
    }
    const std::string target =
        std::string(c.launched).front() == '/' ? game.dir.path() + c.launched : c.launched;
    const std::string line = R"({"argv":["xdg-open",")" + target + R"("],"kind":"launch"})" + "\n";
    EXPECT_EQ(boxes, line + line) << c.help_file;
  }
}

TEST(MainWindowTest, TheTitleQuestionStartsTheGameAnew) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.s "start"
  sysp debugout 1
wait:
  push.i 100000
  sysp time_wait 1
  jmp wait
)");
  EXPECT_EQ(run_with_input(game, "100 menu 40017\n200 menu 40017\n300 quit\n",
                           {"--box-answers", "no,yes"}),
            0);
  EXPECT_EQ(game.log_texts(), "start \nstart \n");
  EXPECT_THAT(game.boxes(), HasSubstr("タイトルに戻ります。よろしいですか？"));
}

}  // namespace
}  // namespace vostel
