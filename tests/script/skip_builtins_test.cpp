// The skip built-ins as scripts call them: switching skip and auto modes, holding skip, and the
// state they report back.
#include <gtest/gtest.h>

#include "support/script_test.h"

namespace vostel {
namespace {

using test::ScriptGame;

TEST(ScriptSkipBuiltinTest, BuiltInsSetAndReportTheState) {
  ScriptGame g;
  g.module("start", R"(
.entry main
main:
  sysp skip_all_on 0
  sys skip_state 0
  stp.i @all@GLOBAL
  sys skip_check 0
  stp.i @check@GLOBAL
  sysp skip_hold 0
  sys skip_check 0
  stp.i @held@GLOBAL
  sysp skip_release 0
  push.i 6
  sysp skip_state_set 1
  sys skip_state 0
  stp.i @set@GLOBAL
  sys auto_mode 0
  stp.i @auto@GLOBAL
  sysp skip_off 0
  sys skip_state 0
  stp.i @off@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@all@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@check@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@held@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@set@GLOBAL"), 6);
  EXPECT_EQ(g.global_int("@auto@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@off@GLOBAL"), 0);
}

}  // namespace
}  // namespace vostel
