/*
 * Runs one small script to check integer division and string concatenation stored into globals.
 */
#include <gtest/gtest.h>

#include "support/script_test.h"

namespace vostel {
namespace {

TEST(ScriptSmokeTest, ArithmeticAndGlobals) {
  test::ScriptGame g;
  g.module("start", R"(
.entry main
main:
  push.i 7
  push.i 0
  div.i
  stp.i @q@GLOBAL
  push.s "ab"
  push.s "cd"
  add.s
  stp.s @s@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  // Dividing 7 by 0 gives 7 * 10000 instead of a fault.
  EXPECT_EQ(g.global_int("@q@GLOBAL"), 70000);
  EXPECT_EQ(g.global_text("@s@GLOBAL"), "abcd");
  // The stored size for the four characters is 5.
  EXPECT_EQ(g.global("@s@GLOBAL")->s->size, 5);
}

}  // namespace
}  // namespace vostel
