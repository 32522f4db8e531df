// The report built-ins as scripts call them: the debug log, the message boxes and their answers,
// and how all of them fall silent in a released game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "resource/sources.h"
#include "support/script_test.h"
#include "varc/varc.h"

namespace vostel {
namespace {

using test::ScriptGame;

TEST(ScriptReportBuiltinTest, DebugoutAndTheMessageBoxBuiltIns) {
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

TEST(ScriptReportBuiltinTest, ReleaseModeIsSilent) {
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

}  // namespace
}  // namespace vostel
