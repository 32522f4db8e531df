/*
 * Tests the error report for a script fault. The message box text names the module and line of
 * each call frame, joined by dots, and the same text goes to the clipboard and, in CP932, to
 * debugout.log. nested_source builds calls nested to a chosen depth, and a second test checks that
 * % signs in a module name appear literally.
 */
#include "script/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/encoding.h"
#include "support/script_test.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

// Calls nested `depth` deep, each function in its own module, the innermost one faulting with
// an unknown built-in at line 12.
std::string nested_source(int depth) {
  std::string s = ".entry main\nmain:\n  line 5\n  call $f1@GLOBAL 0\n  ret\n";
  for (int d = 1; d <= depth; ++d) {
    s += ".function $f" + std::to_string(d) + "@GLOBAL\n  line " + std::to_string(5 + d) + "\n";
    if (d < depth) {
      s += "  call $f" + std::to_string(d + 1) + "@GLOBAL 0\n";
    } else {
      s += "  line 12\n  sysp no_such_builtin 0\n";
    }
    s += "  push.i 0\n  ret\n";
  }
  return s;
}

TEST(ScriptReportTest, ScriptErrorsNameTheModulesAndLinesOfTheFrames) {
  // With four frames the prefix breaks onto a new line before the message, and with five only the
  // innermost four are named.
  const std::pair<int, const char*> cases[] = {
      {0, "START.MJO(12) : 組み込み関数["},
      {1, "START.MJO(5).START.MJO(12) : 組み込み関数["},
      {2, "START.MJO(5).START.MJO(6).START.MJO(12) : 組み込み関数["},
      {3, "START.MJO(5).START.MJO(6).START.MJO(7).START.MJO(12) : \n組み込み関数["},
      {4, "START.MJO(6).START.MJO(7).START.MJO(8).START.MJO(12) : \n組み込み関数["},
  };
  for (const auto& [depth, prefix] : cases) {
    ScriptGame g;
    const std::string source =
        depth == 0 ? ".entry main\nmain:\n  line 12\n  sysp no_such_builtin 0\n  ret\n"
                   : nested_source(depth);
    g.module("start", source);
    EXPECT_EQ(g.run(), kTurnRestart);
    ASSERT_EQ(g.platform.boxes().size(), 1u) << depth;
    // rfind from position 0 checks that the text starts with the prefix.
    EXPECT_EQ(g.platform.boxes()[0].text.rfind(prefix, 0), 0u)
        << depth << ": " << g.platform.boxes()[0].text;
    EXPECT_EQ(g.platform.clipboard_text(), g.platform.boxes()[0].text);
    // The log keeps the engine's own encoding.
    EXPECT_THAT(test::read_file(g.dir / "debugout.log"), HasSubstr(utf8_to_cp932(prefix).value()));
  }
}

TEST(ScriptReportTest, AModuleNameIsNeverAFormat) {
  ScriptGame g;
  g.module("a%s%n", ".entry e\ne:\n  line 2\n  sysp no_such_builtin 0\n  ret\n");
  g.module("start", ".entry main\nmain:\n  push.s \"a%s%n\"\n  sysp load_library 1\n  ret\n");
  EXPECT_EQ(g.run(), kTurnRestart);
  // The module name appears uppercased, with its % signs kept as text.
  EXPECT_THAT(g.box_texts(), HasSubstr("A%S%N.MJO(2) : "));
}

}  // namespace
}  // namespace vostel
