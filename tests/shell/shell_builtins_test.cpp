// The shell's built-in, system_end, in games run by the real program: it ends the program at
// once and in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using ::testing::HasSubstr;

TEST(ShellBuiltinTest, SystemEndEndsAtOnceInOrderWithExitCodeZero) {
  GameFolder game;
  // A second thread that would log on every cycle, and thread 0 going on after the call: neither
  // may run once system_end is called.
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
.function $ticker@GLOBAL
tick:
  push.s "tick"
  sysp debugout 1
  push.i 0
  sysp time_wait 1
  jmp tick
main:
  push.i $ticker@GLOBAL
  sysp thread_start 1
  push.i 0
  sysp time_wait 1
  push.s "before"
  sysp debugout 1
  sysp system_end 0
  push.s "after"
  sysp debugout 1
  jmp main
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  EXPECT_EQ(game.log_texts(), "tick \nbefore \n");
  // The orderly end stored the end settings.
  EXPECT_THAT(game.settings(), HasSubstr("AbnormalTerminateFlg=0"));
  EXPECT_EQ(game.boxes(), "");
}

}  // namespace
}  // namespace vostel
