#include "script/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "common/encoding.h"
#include "persist/settings_builtins.h"
#include "resource/sources.h"
#include "script/builtin_names.h"
#include "script/general_builtins.h"
#include "script/module_builtins.h"
#include "script/report_builtins.h"
#include "script/skip_builtins.h"
#include "script/thread_builtins.h"
#include "script/variable_builtins.h"
#include "shell/shell_builtins.h"
#include "support/script_test.h"
#include "varc/varc.h"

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

TEST(ReportTest, ScriptErrorsNameTheModulesAndLinesOfTheFrames) {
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
    EXPECT_EQ(g.platform.boxes()[0].text.rfind(prefix, 0), 0u)
        << depth << ": " << g.platform.boxes()[0].text;
    EXPECT_EQ(g.platform.clipboard_text(), g.platform.boxes()[0].text);
    // The log keeps the engine's own encoding.
    EXPECT_THAT(test::read_file(g.dir / "debugout.log"), HasSubstr(utf8_to_cp932(prefix).value()));
  }
}

TEST(ReportTest, AModuleNameIsNeverAFormat) {
  ScriptGame g;
  g.module("a%s%n", ".entry e\ne:\n  line 2\n  sysp no_such_builtin 0\n  ret\n");
  g.module("start", ".entry main\nmain:\n  push.s \"a%s%n\"\n  sysp load_library 1\n  ret\n");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_THAT(g.box_texts(), HasSubstr("A%S%N.MJO(2) : "));
}

TEST(ReportTest, DebugoutAndTheMessageBoxBuiltIns) {
  ScriptGame g;
  g.platform.queue_box_answer(BoxAnswer::kNo);
  g.module("start", R"(
.entry main
main:
  push.s "ab"
  push.f 2.5
  push.i 1
  sysp debugout 3
  push.i 3
  sys int_array_create 1
  push.s "配列"
  sys msgbox_yesno 2
  stp.i @no@GLOBAL
  push.i 7
  sys msgbox_warning_okcancel 1
  stp.i @ok@GLOBAL
  push.s "err"
  sys msgbox_error 1
  stp.i @error@GLOBAL
  sys debug_mode 0
  stp.i @debug@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  const std::string log = test::read_file(g.dir / "debugout.log");
  // yymmdd_hhmm, a blank, the text.
  EXPECT_THAT(
      log, ::testing::MatchesRegex("[0-9]{6}_[0-9]{4} 1 2\\.500000 ab \n[0-9]{6}_[0-9]{4} err \n"));
  ASSERT_EQ(g.platform.boxes().size(), 3u);
  EXPECT_EQ(g.platform.boxes()[0].text, "配列 [INT_ARRAY] ");
  EXPECT_EQ(g.platform.boxes()[0].kind, BoxKind::kPlain);
  EXPECT_EQ(g.platform.boxes()[1].kind, BoxKind::kWarning);
  EXPECT_EQ(g.platform.boxes()[2].kind, BoxKind::kError);
  EXPECT_EQ(g.global_int("@no@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@ok@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@error@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@debug@GLOBAL"), 1);
}

TEST(ReportTest, ReleaseModeIsSilent) {
  ScriptGame g;
  // A "fastdata" archive makes the game a released one.
  const auto archive = varc::build_archive({{"dummy.txt", {'x'}}});
  test::write_file(g.dir / "fastdata.arc", archive.bytes);
  g.module("start", R"(
.entry main
main:
  sysp no_such_builtin 0
  push.s "x"
  sys msgbox_error_yesno 1
  stp.i @yes@GLOBAL
  push.s "x"
  sysp debugout 1
  sys debug_mode 0
  stp.i @debug@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_TRUE(release_mode(g.engine));
  EXPECT_TRUE(g.platform.boxes().empty()) << g.box_texts();
  EXPECT_EQ(g.global_int("@yes@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@debug@GLOBAL"), 0);
  EXPECT_FALSE(test::file_exists(g.dir / "debugout.log"));
}

TEST(BuiltinNamesTest, TheTableHoldsEveryNameOnceAndHandlersAgreeWithIt) {
  const auto names = builtin_names();
  EXPECT_EQ(names.size(), 375u);
  std::set<uint32_t> hashes;
  size_t waiting = 0;
  size_t stack_managing = 0;
  for (const BuiltinName& n : names) {
    EXPECT_TRUE(hashes.insert(builtin_hash(n.name)).second) << n.name;
    waiting += n.kind == BuiltinKind::kWaiting;
    stack_managing += n.kind == BuiltinKind::kStackManaging;
  }
  EXPECT_EQ(waiting, 22u);
  EXPECT_EQ(stack_managing, 16u);
  ScriptGame g;
  const BuiltinTable& table = g.engine.interp.builtins;
  size_t registered = 0;
  for (const BuiltinName& n : names) {
    if (const BuiltinDef* def = table.find(builtin_hash(n.name))) {
      ++registered;
      EXPECT_EQ(def->name, n.name);
      EXPECT_EQ(def->kind, n.kind) << n.name;
    }
  }
  // Every handler the engine registers is one of the names.
  EXPECT_EQ(registered, table.size());
  // No two families claim one name: each row has its own entry.
  const std::span<const BuiltinDef> families[] = {
      module_builtins(), variable_builtins(), settings_builtins(), report_builtins(),
      skip_builtins(),   general_builtins(),  thread_builtins(),   shell_builtins(),
  };
  size_t rows = 0;
  for (const auto& family : families) rows += family.size();
  EXPECT_EQ(rows, table.size());
}

}  // namespace
}  // namespace vostel
