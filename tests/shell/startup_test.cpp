// Games run by the real program, headless with the virtual clock: start-up, passes and the ways
// a run ends, observed through the debug log, the box log and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/game_folder.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using ::testing::HasSubstr;

TEST(StartupTest, WhenTheLastThreadEndsTheNextPassStarts) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  load.i @pass_global@GLOBAL preinc
  load.i #passes@GLOBAL preinc
  push.s "pass"
  sysp debugout 3
  load.i #passes@GLOBAL
  push.i 3
  lt.i
  jf done
  ret
done:
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  // Persistent variables live on, global ones start afresh with each pass.
  EXPECT_EQ(game.log_texts(), "pass 1 1 \npass 2 1 \npass 3 1 \n");
}

TEST(StartupTest, WhatIsMissingIsReported) {
  {
    test::TempDir empty;
    test::write_file(empty / "scenario/start.mjo", "");
    EXPECT_EQ(test::run_program(VOSTEL_BINARY, {"--headless", "--virtual-clock", "--box-log",
                                                empty / "boxes.jsonl", empty.path()}),
              255);
    EXPECT_THAT(
        test::read_file(empty / "boxes.jsonl"),
        HasSubstr(R"("text":"起動に必要なファイルが不足しています。\nインストールの異常終了)"));
  }
  {
    GameFolder game;
    game.module("start", ".entry main\nmain:\n  ret\n");
    EXPECT_EQ(game.run({"--exit-after", "5000"}), 0);
    EXPECT_THAT(
        game.boxes(),
        HasSubstr(R"("kind":"error","text":"[start.msj]に $init@GLOBAL 関数がありません")"));
  }
  {
    GameFolder game;
    game.module("start", std::string(kEmptyInit));
    // Each pass reports the missing entry; the thread has nothing to run and a new pass starts.
    EXPECT_EQ(game.run({"--exit-after", "300", "--on-error", "retry"}), 124);
    EXPECT_THAT(game.boxes(), HasSubstr("[start.mjs]実行関数が設定されていません。"));
  }
}

TEST(StartupTest, ASecondCopyOfTheSameGameIsRefused) {
  GameFolder game("TITLEBAR 二重起動|テスト\n");
  game.module("start", std::string(kEmptyInit) +
                           ".entry main\nmain:\n  push.i 100000\n"
                           "  sysp time_wait 1\n  jmp main\n");
  // The first copy runs on the real clock long enough for the second to start.
  const pid_t first = game.start({"--exit-after", "5000"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(game.wait_until_running());
  EXPECT_EQ(game.run(), 0);
  EXPECT_THAT(game.boxes(), HasSubstr(R"("caption":"二重起動 テスト")"));
  EXPECT_THAT(game.boxes(), HasSubstr(R"("text":"既に起動中です")"));
  EXPECT_EQ(GameFolder::finish(first), 124);  // the first copy was not disturbed
}

TEST(StartupTest, TerminationSignalEndsTheRunInOrder) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) +
                           ".entry main\nmain:\n  push.i 100000\n"
                           "  sysp time_wait 1\n  jmp main\n");
  const pid_t pid = game.start({"--exit-after", "20000"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(game.wait_until_running());
  ::kill(pid, SIGTERM);
  EXPECT_EQ(GameFolder::finish(pid), 0);
  EXPECT_THAT(game.settings(), HasSubstr("AbnormalTerminateFlg=0"));
}

}  // namespace
}  // namespace vostel
