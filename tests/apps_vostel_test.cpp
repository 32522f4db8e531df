// The vostel program as a player or a script sees it: its command line and exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/encoding.h"
#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "shell/engine.h"
#include "support/game_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace vostel {
namespace {

using test::run_program;
using test::ScopedEnv;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(VostelProgramTest, HelpAndBadCommandLines) {
  std::string out;
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--help"}, &out), 0);
  for (const char* option : {"--headless", "--virtual-clock", "--input", "--on-error", "--box-log",
                             "--audio-out", "--frames-dir", "--exit-after", "--fullscreen",
                             "--scale", "--mute", "--save-dir", "--text-log", "/DEBUG:"}) {
    EXPECT_THAT(out, HasSubstr(option));
  }
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--bogus"}), 2);
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--on-error", "sometimes"}), 2);
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--virtual-clock"}), 2);
}

TEST(VostelProgramTest, HeadlessRunsEndByCloseOrByTheClock) {
  test::GameFolder game;
  game.module("start",
              ".entry main\n.function $init@GLOBAL\n  push.i 0\n  ret\nmain:\n"
              "  push.i 100000\n  sysp time_wait 1\n  jmp main\n");
  test::write_file(game.dir / "close.txt", "500 close\n");
  EXPECT_EQ(game.run({"--exit-after", "2000", "--input", game.dir / "close.txt"}), 0);
  EXPECT_EQ(game.run({"--exit-after", "200", "--frames-dir", game.dir / "frames"}), 124);
  EXPECT_TRUE(test::file_exists(game.dir / "frames/frame-000001.png"));
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", game.dir / "missing"}), 1);
}

TEST(VostelProgramTest, ADuplicateDataFileCancelledEndsWith255) {
  TempDir game;
  test::write_file(game / "data/a/x.png", "1");
  test::write_file(game / "data/b/x.png", "2");
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--virtual-clock", "--box-log",
                                        game / "boxes.jsonl", game.path()}),
            255);
  EXPECT_THAT(test::read_file(game / "boxes.jsonl"), HasSubstr("に存在します"));
}

TEST(VostelProgramTest, TheDemoGameIsFoundInItsFolderAndArchive) {
  HeadlessPlatform platform;
  Engine engine(platform, VOSTEL_DEMO_GAME);
  sources_register_startup(engine);
  EXPECT_FALSE(release_mode(engine));
  EXPECT_EQ(*source_locate(engine, "START.MJO"),
            std::string(VOSTEL_DEMO_GAME) + "/scenario/start.mjo");
  EXPECT_EQ(*source_locate(engine, "title.mjo"), std::string(VOSTEL_DEMO_GAME) + "/data.arc");
  EXPECT_EQ(run_program(VOSTEL_BINARY,
                        {"--headless", "--virtual-clock", "--exit-after", "100", VOSTEL_DEMO_GAME}),
            124);
}

// The demo as `make demo` plays it without a display: every click and the Return key reach the
// title's waiting thread, and the title's music and voiced line play.
TEST(VostelProgramTest, TheDemoAnswersThePlayersClicks) {
  TempDir scratch;
  const std::string game = scratch / "demo";
  std::filesystem::copy(VOSTEL_DEMO_GAME, game, std::filesystem::copy_options::recursive);
  std::filesystem::remove(game + "/debugout.log");
  ScopedEnv registry("VOSTEL_REGISTRY_ROOT", (scratch / "registry").c_str());
  std::string text;
  EXPECT_EQ(run_program(VOSTEL_BINARY,
                        {"--headless", "--virtual-clock", "--exit-after", "3000", "--text-log",
                         "--input", VOSTEL_DEMO_INPUT, "--audio-out", game + "/out.wav", game},
                        &text),
            124);
  const std::string log = cp932_to_utf8_lossy(test::read_file(game + "/debugout.log"));
  EXPECT_THAT(log, HasSubstr("キャラクター登場"));  // the first character has walked in
  EXPECT_THAT(log, HasSubstr("クリック： 3 "));
  EXPECT_THAT(log, Not(HasSubstr("クリック： 4")));
  // The dialogue turned its three pages at the clicks, then read the second one back from the
  // history.
  EXPECT_THAT(text, HasSubstr("【美咲】「ようこそ、vostel のデモへ。"));
  const size_t second = text.find("【健太】");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_NE(text.find("【健太】", second + 1), std::string::npos) << text;
  EXPECT_THAT(log, HasSubstr("音楽：開始"));
  EXPECT_THAT(log, HasSubstr("voice_hello"));  // the voiced line
  // The title's music is heard from its first second on.
  const std::string wav = test::read_file(game + "/out.wav");
  ASSERT_GT(wav.size(), 44u + 176400u);
  int loudest = 0;
  for (size_t at = 44 + 88200; at + 1 < 44 + 176400; at += 2) {
    const auto sample = static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                             (static_cast<uint8_t>(wav[at + 1]) << 8));
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  }
  EXPECT_GT(loudest, 1000);
  EXPECT_THAT(log, HasSubstr("メニュー： 0"));  // the menu's first item, lit and clicked
}

// The real window back end, under SDL's dummy video driver: no display needed.
TEST(VostelProgramTest, RunsInAWindowUnderTheDummyVideoDriver) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--exit-after", "300", VOSTEL_DEMO_GAME}), 124);
  // A message box nobody answers does not outlast --exit-after either.
  test::GameFolder game;
  game.module("start",
              ".entry main\n.function $init@GLOBAL\n  push.i 0\n  ret\nmain:\n"
              "  push.s \"待っています\"\n  sysp msgbox 1\n  ret\n");
  ScopedEnv registry("VOSTEL_REGISTRY_ROOT", (game.dir / "registry").c_str());
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--exit-after", "1500", game.dir.path()}), 124);
  EXPECT_THAT(game.settings(), HasSubstr("AbnormalTerminateFlg=1"));  // it ran the game
}

// SDL turns SIGTERM into its quit event; the run still ends in order and says it ended well.
TEST(VostelProgramTest, TerminationSignalEndsAWindowedRunInOrder) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  test::GameFolder game;
  game.module("start",
              ".entry main\n.function $init@GLOBAL\n  push.i 0\n  ret\nmain:\n"
              "  push.i 100000\n  sysp time_wait 1\n  jmp main\n");
  const pid_t pid = game.start({"--exit-after", "20000"}, /*headless=*/false);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(game.wait_until_running());
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::GameFolder::finish(pid), 0);
  EXPECT_THAT(game.settings(), HasSubstr("AbnormalTerminateFlg=0"));
}

// On a real X server the window carries the game's title (UTF-8 from the Shift-JIS "TITLEBAR",
// "|" as a blank), as a window manager or a player's tools see it.
TEST(VostelProgramTest, RunsInAWindowUnderXvfbTitledFromTheGame) {
  if (run_program("/bin/sh", {"-c", "command -v Xvfb && command -v xdotool"}) != 0) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  // Without sound hardware the engine would warn in a box over the picture.
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  ScopedEnv video("SDL_VIDEODRIVER", nullptr);
  TempDir scratch;
  // On a server of its own: start the game, look for its window by title as long as it runs,
  // take its exit code; 99 when the window never showed. Titles are compared whole: xdotool's own
  // search reads the Latin-1 title property, which cannot hold Japanese.
  const std::string script = test::xvfb_script_start("1024x768x24") +
                             "\"$1\" --exit-after 6000 \"$2\" & pid=$!\n"
                             "found=0\n"
                             "while kill -0 $pid 2>/dev/null; do\n"
                             "  for id in $(xdotool search --name . 2>/dev/null); do\n"
                             "    [ \"$(xdotool getwindowname $id)\" = \"$3\" ] && found=1\n"
                             "  done\n"
                             "  [ $found = 1 ] && break\n"
                             "  sleep 0.05\n"
                             "done\n"
                             "wait $pid; rc=$?\n"
                             "[ $found = 1 ] || exit 99\n"
                             "exit $rc\n";
  EXPECT_EQ(run_program("/bin/sh", {"-c", script, "sh", VOSTEL_BINARY, VOSTEL_DEMO_GAME,
                                    "vostel デモ ― スクリプトエンジン", scratch.path()}),
            124)
      << test::read_file(scratch / "xvfb.log");
}

}  // namespace
}  // namespace vostel
