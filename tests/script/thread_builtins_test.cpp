// The thread built-ins in games run by the real program, headless with the virtual clock: the
// order threads run in, waits, event sends and the end of a thread, observed through the debug
// log, the box log and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;

TEST(ScriptThreadBuiltinTest, ThreadsRunNewestFirstAndThreadZeroLast) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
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
  EXPECT_EQ(game.log_texts(), "main first \nB \nA \nmain second \n");
}

TEST(ScriptThreadBuiltinTest, WaitsAreMeasuredInFrameTime) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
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
  const std::string log = game.log_texts();
  // A wait of 0 ends in the next cycle; 100 ms end within the cycle's 2 ms of sleep.
  EXPECT_THAT(log, ::testing::MatchesRegex("zero [12] \nhundred 10[0-2] \nratio 250 \n"));
}

TEST(ScriptThreadBuiltinTest, EventsRunInTheirThreadsInTheOrderOfTheirSend) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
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
  EXPECT_EQ(game.log_texts(), "h2 x \nh1 \nh0 \nafter send \nh0 \nh1 \nh2 y \nend \n");
}

TEST(ScriptThreadBuiltinTest, EndingAThreadRunsItsExitTargetThenItsExitHandler) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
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
  EXPECT_EQ(game.log_texts(),
            "working \nexit target \nexit handler \nexists 0 \n"
            "START.MJO(0) : thread(0)の終了には$system_end()を使用してください\n");
}

}  // namespace
}  // namespace vostel
