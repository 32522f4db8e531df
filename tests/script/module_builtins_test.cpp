// The module built-ins as scripts call them: calls into another module's entry or functions,
// by hash or by name, the jumps that restart the thread there, and the read-marks question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/name_hash.h"
#include "support/script_test.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

// The callee gets only the values beyond the module and function names: their count at slot -1,
// the first at slot -2. So the 7 given to load_library reaches lib's entry as slot -2, giving 7 *
// 100 = 700.
TEST(ScriptModuleBuiltinTest, CallTypeBuiltinsPassArgumentsAndResults) {
  ScriptGame g;
  g.module("lib", R"(
.entry whole
.function $add@GLOBAL
  load.i _a local slot=-2
  load.i _b local slot=-3
  add.i
  ret
.function $count@GLOBAL
  load.i _n local slot=-1
  ret
whole:
  load.i _a local slot=-2
  push.i 100
  mul.i
  ret
)");
  // Arguments are pushed last first, so the module name (the first) ends up on top.
  g.module("start", R"(
.entry main
main:
  push.i 7
  push.s "lib"
  sys load_library 2
  stp.i @whole@GLOBAL
  push.i 5
  push.i 4
  push.s "$add@GLOBAL"
  push.s "lib"
  sys call_module_function_by_name 4
  stp.i @by_name@GLOBAL
  push.i 30
  push.i 12
  push.s "$add@GLOBAL"
  push.s "lib"
  sys call_module_function_by_name 4
  stp.i @by_name2@GLOBAL
  push.i 1
  push.i 2
  push.i 3
  push.s "$count@GLOBAL"
  push.s "lib"
  sys call_module_function_by_name 5
  stp.i @count@GLOBAL
  push.s "lib"
  sys module_visited 1
  stp.i @visited@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@whole@GLOBAL"), 700);
  EXPECT_EQ(g.global_int("@by_name@GLOBAL"), 9);  // $add(4, 5)
  EXPECT_EQ(g.global_int("@by_name2@GLOBAL"), 42);
  // Five values minus the module and function names leave three for $count to see at slot -1.
  EXPECT_EQ(g.global_int("@count@GLOBAL"), 3);    // the callee sees the arguments beyond two
  // lib here has no .lines, unlike the one in the next test, so module_visited answers 0.
  EXPECT_EQ(g.global_int("@visited@GLOBAL"), 0);  // lib has no lines, so no read marks
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptModuleBuiltinTest, CallModuleFunctionTakesTheHash) {
  ScriptGame g;
  // call_module_function is given the name's hash rather than the name. The hash goes onto the
  // stack as a decimal push.i between the argument and the module name.
  const uint32_t hash = name_hash("$twice@GLOBAL");
  g.module("lib",
           ".lines 3\n.function $twice@GLOBAL\n  load.i _x local slot=-2\n  push.i 2\n"
           "  mul.i\n  ret\n");
  g.module("start", ".entry main\nmain:\n  push.i 21\n  push.i " + std::to_string(hash) +
                        "\n  push.s \"lib\"\n  sys call_module_function 3\n  stp.i @r@GLOBAL\n"
                        "  push.s \"LIB.MJO\"\n  sys module_visited 1\n  stp.i @v@GLOBAL\n  ret\n");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  // $twice reads 21 at slot -2 and doubles it to 42.
  EXPECT_EQ(g.global_int("@r@GLOBAL"), 42);
  // module_visited also accepts the normalised name. Because lib declares three lines and so has
  // read marks, it answers 1.
  EXPECT_EQ(g.global_int("@v@GLOBAL"), 1);
}

// A jump replaces the running thread instead of returning to it, so @never@GLOBAL must stay unset
// after both jumps. jump_module's two further values become the entry's count and arguments: count
// 2, first 10, second 20. jump_function's single further value reaches $finish: count 1, text
// "ok".
TEST(ScriptModuleBuiltinTest, JumpsRestartTheThreadWithTheFurtherArguments) {
  ScriptGame g;
  const uint32_t hash = name_hash("$finish@GLOBAL");
  g.module("next", R"(
.entry e
.function $finish@GLOBAL
  load.i _n local slot=-1
  stp.i @jf_count@GLOBAL
  load.s _a local slot=-2
  stp.s @jf_first@GLOBAL
  ret
e:
  load.i _n local slot=-1
  stp.i @count@GLOBAL
  load.i _a local slot=-2
  stp.i @first@GLOBAL
  load.i _b local slot=-3
  stp.i @second@GLOBAL
  push.s "ok"
  push.i )" + std::to_string(hash) +
                       R"(
  sysp jump_function 2
  push.i 999
  stp.i @never@GLOBAL
  ret
)");
  g.module("start", R"(
.entry main
main:
  push.i 20
  push.i 10
  push.s "next"
  sysp jump_module 3
  push.i 999
  stp.i @never@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@count@GLOBAL"), 2);
  EXPECT_EQ(g.global_int("@first@GLOBAL"), 10);
  EXPECT_EQ(g.global_int("@second@GLOBAL"), 20);
  EXPECT_EQ(g.global_int("@jf_count@GLOBAL"), 1);
  EXPECT_EQ(g.global_text("@jf_first@GLOBAL"), "ok");
  EXPECT_EQ(g.global("@never@GLOBAL"), nullptr);
}

// A module without an entry is loaded anyway. load_library reports the missing entry in a box, yet
// start goes on running and can still call the module's functions.
TEST(ScriptModuleBuiltinTest, AMissingEntryIsReportedAndNothingRunsOffTheBody) {
  ScriptGame g;
  g.module("noentry", ".function $f@GLOBAL\n  push.i 5\n  stp.i @f_ran@GLOBAL\n  ret\n");
  g.module("start", R"(
.entry main
main:
  push.i 1
  push.s "noentry"
  sys load_library 2
  pop
  call $f@GLOBAL 0
  pop
  push.i 1
  stp.i @after@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_THAT(g.box_texts(), HasSubstr("START.MJO(0) : [noentry]実行関数が設定されていません。"));
  EXPECT_EQ(g.global_int("@f_ran@GLOBAL"), 5);  // its functions still work
  EXPECT_EQ(g.global_int("@after@GLOBAL"), 1);
}

}  // namespace
}  // namespace vostel
