// Games run by the real program, headless with the virtual clock: start-up, passes, threads,
// events, waits and the ways a run ends, observed through the debug log, the box log and the
// exit code.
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
using ::testing::HasSubstr;

// The debug log without its time stamps: one text a line.
std::string texts(const std::string& log) {
  std::string out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    const size_t blank = line.find(' ');
    out += (blank == std::string::npos ? line : line.substr(blank + 1)) + "\n";
    at = end + 1;
  }
  return out;
}

constexpr const char* kInit = ".function $init@GLOBAL\n  push.i 0\n  ret\n";

TEST(StartupTest, ThreadsRunNewestFirstAndThreadZeroLast) {
  GameFolder game;
  game.module("start", std::string(kInit) + R"(
.entry main
.function $a@GLOBAL
  push.s "A"
  sysp debugout 1
  push.i 0
  ret
.function $b@GLOBAL
  push.s "B"
  sysp debugout 1
  push.i 0
  ret
main:
  push.i $a@GLOBAL
  sysp thread_start 1
  push.i $b@GLOBAL
  sysp thread_start 1
  push.s "main first"
  sysp debugout 1
  push.i 0
  sysp time_wait 1
  push.s "main second"
  sysp debugout 1
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  // Started threads run from the next cycle on, the newest first; thread 0 comes last.
  EXPECT_EQ(texts(game.log()), "main first \nB \nA \nmain second \n");
}

TEST(StartupTest, WaitsAreMeasuredInFrameTime) {
  GameFolder game;
  game.module("start", std::string(kInit) + R"(
.entry main
main:
  locals int
  sys timer_get 0
  stp.i _t local slot=0
  push.i 0
  sysp time_wait 1
  sys timer_get 0
  load.i _t local slot=0
  sub.i
  push.s "zero"
  sysp debugout 2
  sys timer_get 0
  stp.i _t local slot=0
  push.i 100
  sysp time_wait 1
  sys timer_get 0
  load.i _t local slot=0
  sub.i
  push.s "hundred"
  sysp debugout 2
  push.i 1000
  push.i 200
  sys timer_get 0
  push.i 50
  sub.i
  sys timer_ratio 3
  push.s "ratio"
  sysp debugout 2
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  const std::string log = texts(game.log());
  // A wait of 0 ends in the next cycle; 100 ms end within the cycle's 2 ms of sleep.
  EXPECT_THAT(log, ::testing::MatchesRegex("zero [12] \nhundred 10[0-2] \nratio 250 \n"));
}

TEST(StartupTest, EventsRunInTheirThreadsInTheOrderOfTheirSend) {
  GameFolder game;
  game.module("start", std::string(kInit) + R"(
.entry main
.function $h0@GLOBAL
  push.s "h0"
  sysp debugout 1
  push.i 0
  ret
.function $h1@GLOBAL
  push.s "h1"
  sysp debugout 1
  push.i 0
  ret
.function $h2@GLOBAL
  load.s _arg local slot=-2
  push.s "h2"
  sysp debugout 2
  push.i 0
  ret
main:
  push.i $h1@GLOBAL
  push.s "ev"
  sysp event_add 2
  push.i $h2@GLOBAL
  push.s "ev"
  sysp event_add_tail 2
  push.i $h0@GLOBAL
  push.s "ev"
  sysp event_add_head 2
  push.s "x"
  push.s "ev"
  sys event_send 2
  pop
  push.s "after send"
  sysp debugout 1
  push.s "y"
  push.s "ev"
  push.i -1
  sysp event_send_thread 3
  push.s "end"
  sysp debugout 1
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  // The send opens h0, h1, h2 on top of each other in this thread, so h2 runs first; the
  // thread send walks the list from its end, so h0 ends on top.
  EXPECT_EQ(texts(game.log()), "h2 x \nh1 \nh0 \nafter send \nh0 \nh1 \nh2 y \nend \n");
}

TEST(StartupTest, EndingAThreadRunsItsExitTargetThenItsExitHandler) {
  GameFolder game;
  game.module("start", std::string(kInit) + R"(
.entry main
.function $worker@GLOBAL
  push.i $on_exit@GLOBAL
  sysp thread_exit_handler 1
  exit.set cleanup
  push.s "working"
  sysp debugout 1
  push.i 100000
  sysp time_wait 1
  push.s "never"
  sysp debugout 1
cleanup:
  push.s "exit target"
  sysp debugout 1
  push.i 0
  ret
.function $on_exit@GLOBAL
  push.s "exit handler"
  sysp debugout 1
  push.i 0
  ret
main:
  push.i $worker@GLOBAL
  sys thread_start 1
  stp.i @worker@GLOBAL
  push.i 10
  sysp time_wait 1
  load.i @worker@GLOBAL
  sysp thread_end 1
  push.i 10
  sysp time_wait 1
  load.i @worker@GLOBAL
  sys thread_exists 1
  push.s "exists"
  sysp debugout 2
  push.i 0
  sysp thread_end 1
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000", "--on-error", "retry"}), 0) << game.boxes();
  EXPECT_EQ(texts(game.log()),
            "working \nexit target \nexit handler \nexists 0 \n"
            "START.MJO(0) : thread(0)の終了には$system_end()を使用してください\n");
}

TEST(StartupTest, WhenTheLastThreadEndsTheNextPassStarts) {
  GameFolder game;
  game.module("start", std::string(kInit) + R"(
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
  EXPECT_EQ(texts(game.log()), "pass 1 1 \npass 2 1 \npass 3 1 \n");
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
    game.module("start", std::string(kInit));
    // Each pass reports the missing entry; the thread has nothing to run and a new pass starts.
    EXPECT_EQ(game.run({"--exit-after", "300", "--on-error", "retry"}), 124);
    EXPECT_THAT(game.boxes(), HasSubstr("[start.mjs]実行関数が設定されていません。"));
  }
}

TEST(StartupTest, ASecondCopyOfTheSameGameIsRefused) {
  GameFolder game("TITLEBAR 二重起動|テスト\n");
  game.module("start", std::string(kInit) +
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
  game.module("start", std::string(kInit) +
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
