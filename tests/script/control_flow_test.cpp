// Control flow: conditional and table jumps, script calls and the stack discipline around them,
// argument checks, case tests, break and exit targets, line markers and message-text
// instructions, whose values must leave the stack as balanced as the compiler assumes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/readmarks.h"
#include "script/report.h"
#include "support/test_host.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;
using ::testing::HasSubstr;

// Each value runs once with jt and once with jf. The probe sees 1 when the jump is taken. Integers
// and floats are true when nonzero, and -0.0 counts as zero. Texts are true when nonempty, and an
// array reference is true. For "push.i 0" with jf, truth == on_true, so the jump is taken and 1 is
// seen.
TEST(ScriptInstrControlTest, ConditionalJumpsFollowTheTruthOfEveryType) {
  struct Case {
    const char* value;
    bool truth;
  };
  const Case cases[] = {
      {"push.i 0", false},     {"push.i -1", true},
      {"push.f 0", false},     {"push.f.bits 0x80000000", false},  // -0.0
      {"push.f 0.001", true},  {R"(push.s "")", false},
      {R"(push.s "a")", true}, {"push.i 1 | sys int_array_create 1", true},
  };
  for (const Case& c : cases) {
    for (const bool on_true : {true, false}) {
      ScriptGame g;
      const std::string code = std::string(c.value) + (on_true ? " | jt yes" : " | jf yes") +
                               " | push.i 0 | sysp probe 1 | ret | yes: | push.i 1 | sysp probe 1";
      const auto seen = test::run_probed(g, test::entry_module(code));
      ASSERT_EQ(seen.size(), 1u) << code;
      EXPECT_EQ(seen[0].i, c.truth == on_true ? 1 : 0) << code;
      EXPECT_EQ(seen[0].below, 0) << code;  // the condition was taken off
    }
  }
}

// switch e0 e1 e2 truncates the value to an integer and jumps to that entry. Any value outside
// 0..2, including the negative ones and INT32_MIN, goes to e2. A float 1.9 truncates to 1.
TEST(ScriptInstrControlTest, TableJumpsSendOutOfRangeValuesToTheLastEntry) {
  struct Case {
    const char* value;
    int32_t entry;
  };
  const Case cases[] = {
      {"push.i 0", 0},  {"push.i 1", 1},           {"push.i 2", 2},   {"push.i 7", 2},
      {"push.i -1", 2}, {"push.i -2147483648", 2}, {"push.f 1.9", 1},  // truncated like any integer
                                                                       // operand
  };
  for (const Case& c : cases) {
    ScriptGame g;
    // The -1 probe after the switch would show a fall-through. It is never expected, because every
    // value selects an entry.
    const std::string code = std::string(c.value) +
                             " | switch e0 e1 e2 | push.i -1 | sysp probe 1 | ret"
                             " | e0: | push.i 0 | sysp probe 1 | ret"
                             " | e1: | push.i 1 | sysp probe 1 | ret"
                             " | e2: | push.i 2 | sysp probe 1";
    const auto seen = test::run_probed(g, test::entry_module(code));
    ASSERT_EQ(seen.size(), 1u) << c.value;
    EXPECT_EQ(seen[0].i, c.entry) << c.value;
    EXPECT_EQ(seen[0].below, 0) << c.value;
  }
  // Without entries the value is still taken and execution goes on.
  ScriptGame g;
  // The 1 on top is consumed by the empty switch. The 5 beneath it is then probed with nothing
  // below.
  const auto seen =
      test::run_probed(g, test::entry_module("push.i 5 | push.i 1 | switch | sysp probe 1"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].i, 5);
  EXPECT_EQ(seen[0].below, 0);
}

// seen holds five probes in order. Index 0 is the argument count inside the first call. Index 1 is
// the float result. Index 2 is the count inside the callp. Index 3 is the empty probe after callp.
// Index 4 is what $nothing left.
TEST(ScriptInstrCallTest, ArgumentsResultsAndTheCallersStack) {
  ScriptGame g;
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  push.i 111             ; something of the caller's below the arguments
  push.s "b"
  push.i 3               ; the first argument, on top
  call $pair@GLOBAL 2
  sysp probe 1           ; the result, right above 111 (the probe takes it)
  push.s "b"
  push.i 3
  callp $pair@GLOBAL 2   ; the result dropped: as if nothing had been pushed
  sysp probe 0
  push.i 7
  push.i 8
  call $nothing@GLOBAL 2 ; leaves no value: its result is what lies on top, the count
  sysp probe 1
  ret
.function $pair@GLOBAL
  args int str
  locals int
  load.i _n slot=-1      ; the argument count
  sysp probe 1
  load.i _a slot=-2
  stp.i _x slot=0
  load.s _b slot=-3
  load.i _x slot=0
  push.i 1000
  push.f 0.5             ; the topmost value at the return is the result
  ret
.function $nothing@GLOBAL
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 5u);
  // Both calls pass two arguments, and the callee sees only its one local below the probed count.
  // The arguments sit outside its frame.
  for (const int in_callee : {0, 2}) {
    EXPECT_EQ(seen[in_callee].i, 2);
    EXPECT_EQ(seen[in_callee].below, 1);  // the local; the arguments lie below the frame
  }
  // Only the topmost value at ret survives as the result. The 1000, the string and the loaded int
  // are discarded, leaving the caller's 111 below.
  EXPECT_EQ(seen[1].type, kTypeFloat);
  EXPECT_FLOAT_EQ(seen[1].f, 0.5f);
  EXPECT_EQ(seen[1].below, 1);
  EXPECT_FALSE(seen[3].has_value);
  EXPECT_EQ(seen[3].below, 1);  // 111 alone
  // $nothing pushes nothing, so the call yields the argument count 2 that lay on top of its frame.
  // The arguments 7 and 8 are gone, leaving 111.
  EXPECT_EQ(seen[4].i, 2);
  EXPECT_EQ(seen[4].below, 1);
}

// @k counts 3 down with predec: 3 to 2 jumps back, 2 to 1 jumps back, 1 to 0 falls through. That
// gives three calls, each yielding 10! = 3628800.
TEST(ScriptInstrCallTest, NestedCallsAndCachedTargets) {
  // fact(n) recursively, called three times from one call site whose cache operand starts with
  // a value that is no valid cache.
  ScriptGame g;
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  push.i 3
  stp.i @k@GLOBAL
again:
  push.i 10
  call $fact@GLOBAL 1 cache=0x7777
  sysp probe 1
  load.i @k@GLOBAL predec
  jt again
  ret
.function $fact@GLOBAL
  args int
  load.i _n slot=-2
  push.i 1
  le.i
  jf deeper
  push.i 1
  ret
deeper:
  load.i _n slot=-2
  push.i 1
  sub.i
  call $fact@GLOBAL 1
  load.i _n slot=-2
  mul.i
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 3u);
  for (const Probed& p : seen) {
    EXPECT_EQ(p.i, 3628800);
    EXPECT_EQ(p.below, 0);
  }
}

// main calls down(1); down(d) calls down(d + 1) until d reaches the limit, so the deepest frame
// is the limit's.
std::string recursion(int limit) {
  // down(d) recurses while d < limit. With limit 255 the frames reach down(255), and limit 256
  // adds one more frame.
  return R"(
.entry main
main:
  push.i 1
  callp $down@GLOBAL 1
  push.i 1
  stp.i @done@GLOBAL
  ret
.function $down@GLOBAL
  args int
  load.i _d slot=-2
  push.i )" +
         std::to_string(limit) + R"(
  lt.i
  jf bottom
  load.i _d slot=-2
  push.i 1
  add.i
  callp $down@GLOBAL 1
bottom:
  ret
)";
}

// 255 nested frames run to completion. @done is set only after control returns all the way to
// main.
TEST(ScriptInstrCallTest, TheDeepestFrameIs255) {
  ScriptGame g;
  g.module("start", recursion(255));
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global_int("@done@GLOBAL"), 1);
}

// One frame past the limit ends the process with code 255 for both retry counts passed to
// ScriptGame.
TEST(ScriptInstrCallDeathTest, AStackOverflowEndsTheProgramWhicheverTheAnswer) {
  for (const int retries : {0, 100}) {
    EXPECT_EXIT(
        {
          ScriptGame g(retries);
          test::test_host(g.engine).on_exit = [&g](Engine&) {
            // The shown report texts go to stderr, where EXPECT_EXIT matches the stack overflow
            // message.
            fputs(g.box_texts().c_str(), stderr);
          };
          g.module("start", recursion(256));
          g.run();
        },
        ::testing::ExitedWithCode(255), HasSubstr("スタックオーバーフロー : ネストが深すぎます"));
  }
}

// Declared int str but given one argument. The callee sees a count of 2, the missing int reads 0
// and the missing str reads "". The call reports once and still returns its result above 111.
TEST(ScriptInstrCallTest, TooFewArgumentsAreReportedAndReplacedByDefaults) {
  ScriptGame g;
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  push.i 111
  line 4
  push.i 9               ; one argument where two are declared
  call $f@GLOBAL 1
  sysp probe 1           ; the result, right above 111
  ret
.function $f@GLOBAL
  args int str
  load.i _n slot=-1
  sysp probe 1
  load.i _a slot=-2
  sysp probe 1
  load.s _b slot=-3
  sysp probe 1
  push.i 5
  ret
)");
  // The report names the caller's line and then the current frame's line. Both are 4, because the
  // new frame starts with the line of its caller.
  EXPECT_EQ(g.box_texts(), "START.MJO(4).START.MJO(4) : 関数のパラメータが不足しています。\n");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].i, 2);
  EXPECT_EQ(seen[0].below, 0);  // the frame starts above the defaults and their count
  EXPECT_EQ(seen[1].type, kTypeInt);
  EXPECT_EQ(seen[1].i, 0);
  EXPECT_EQ(seen[2].type, kTypeString);
  EXPECT_EQ(seen[2].text, "");
  EXPECT_EQ(seen[3].i, 5);
  EXPECT_EQ(seen[3].below, 1);
}

// Positions count from the first argument, the one on top. In "push.i 7 | push.i 1", 1 fills the
// int, and 7 sits where a str is declared, so it is the 2nd. A float on top is reported as the
// 1st.
TEST(ScriptInstrCallTest, WrongArgumentTypesAreReportedByPositionAndTheCallGoesOn) {
  struct Case {
    const char* pushes;  // last argument first
    int count;
    const char* report;
  };
  const Case cases[] = {
      {R"(push.s "x" | push.i 1)", 2, ""},
      {R"(push.i 7 | push.i 1)", 2, "関数のパラメータが(2個中、2番目)間違っています。"},
      {R"(push.s "x" | push.f 1)", 2, "関数のパラメータが(2個中、1番目)間違っています。"},
      {R"(push.i 0 | push.s "x" | push.i 1)", 3, ""},  // extra arguments are fine
  };
  for (const Case& c : cases) {
    ScriptGame g;
    std::string source = test::entry_module(std::string(c.pushes) + " | call $f@GLOBAL " +
                                            std::to_string(c.count) + " | sysp probe 1");
    source += ".function $f@GLOBAL\n  args int str\n  push.i 42\n  ret\n";
    const auto seen = test::run_probed(g, source);
    // An empty report string means no report may be shown for that case.
    if (*c.report) {
      EXPECT_THAT(g.box_texts(), HasSubstr(c.report)) << c.pushes;
    } else {
      EXPECT_EQ(g.box_texts(), "") << c.pushes;
    }
    ASSERT_EQ(seen.size(), 1u) << c.pushes;
    EXPECT_EQ(seen[0].i, 42) << c.pushes;
    EXPECT_EQ(seen[0].below, 0) << c.pushes;
  }
}

// The value's type picks the comparison and the subject is converted to it. Integer 2 against
// float 2 compares as floats. Float 2.5 against integer 2 truncates to 2 and holds. Texts compare
// without regard to ASCII case. A failing test jumps to its label; a passing one falls through.
TEST(ScriptInstrCaseTest, CaseTestsCompareTheSubjectByTheValuesType) {
  struct Case {
    const char* subject;
    const char* test;
    const char* value;
    bool holds;
  };
  const Case cases[] = {
      {"push.i 5", "case.eq", "push.i 5", true},
      {"push.i 5", "case.eq", "push.i 6", false},
      {"push.i 5", "case.lt", "push.i 6", true},  // subject < value
      {"push.i 5", "case.lt", "push.i 5", false},
      {"push.i 5", "case.gt", "push.i 4", true},
      {"push.i 5", "case.gt", "push.i 5", false},
      {"push.i 5", "case.ge", "push.i 5", true},
      {"push.i 5", "case.ge", "push.i 6", false},
      {"push.i 5", "case.le", "push.i 5", true},
      {"push.i 5", "case.le", "push.i 4", false},
      {"push.i -1", "case.lt", "push.i 0", true},
      {"push.f 2.5", "case.eq", "push.f 2.5", true},
      {"push.f 2.5", "case.lt", "push.f 3", true},
      {"push.f 2.5", "case.gt", "push.f 3", false},
      {"push.i 2", "case.eq", "push.f 2", true},    // a float value: float comparison
      {"push.f 2.5", "case.eq", "push.i 2", true},  // an integer value: integer comparison
      {R"(push.s "Hello")", "case.eq", R"(push.s "hELLO")", true},
      {R"(push.s "Hello")", "case.eq", R"(push.s "Help")", false},
      {R"(push.s "ヂ")", "case.eq", R"(push.s "ア")", false},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    // case.set stores the subject and jumps to tests, so the ret right after it never runs.
    const std::string code = std::string(c.subject) + " | case.set tests | ret | tests: | " +
                             c.value + " | " + c.test +
                             " miss | sysp probe 1 | ret | miss: | push.i -99 | sysp probe 1";
    const auto seen = test::run_probed(g, test::entry_module(code));
    const std::string what = std::string(c.subject) + " " + c.test + " " + c.value;
    ASSERT_EQ(seen.size(), 1u) << what;
    if (c.holds) {
      // In both branches the case test leaves its value on the stack. Here the probe takes it, and
      // on a miss it lies below -99.
      EXPECT_EQ(seen[0].below, 0) << what;  // the value stays on the stack
    } else {
      EXPECT_EQ(seen[0].i, -99) << what;
      EXPECT_EQ(seen[0].below, 1) << what;
    }
  }
}

// Each case.set overwrites the same thread variable, which the load names by its hash. The second
// subject 12 is the one read back.
TEST(ScriptInstrCaseTest, TheSubjectIsAHiddenThreadVariable) {
  ScriptGame g;
  const auto seen = test::run_probed(
      g, test::entry_module(R"(push.s "first" | case.set a | a: | push.i 12 | )"
                            "case.set b | b: | load.i 0x11F91FD3 thread | sysp probe 1"));
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].i, 12);
  EXPECT_EQ(seen[0].below, 0);  // case.set takes its value
}

// The first break in f finds f's own target behind it, so it moves main's resume point to broken
// and clears that target. f keeps running: the second break finds no target, and the loop makes a
// second pass before returning. main then resumes at broken, skipping the store to @after_call.
TEST(ScriptInstrControlTest, BreakJumpsInTheFirstFrameWhoseTargetLiesAhead) {
  ScriptGame g;
  test::run_probed(g, R"(
.entry main
main:
  break.set broken
  callp $f@GLOBAL 0
  push.i 1
  stp.i @after_call@GLOBAL
broken:
  push.i 1
  stp.i @at_break@GLOBAL
  sysp probe 0
  ret
.function $f@GLOBAL
back:
  push.i 1
  stp.add.i @passes@GLOBAL
  load.i @passes@GLOBAL
  push.i 2
  ge.i
  jt out
  break.set back         ; behind the code: never taken, so frame 0's target is
  break
  break                  ; frame 0's target was cleared by the first break
  jmp back
out:
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global_int("@passes@GLOBAL"), 2);  // f ran on after the break
  EXPECT_EQ(g.global("@after_call@GLOBAL"), nullptr);
  EXPECT_EQ(g.global_int("@at_break@GLOBAL"), 1);
  ASSERT_EQ(test::probed().size(), 1u);
  EXPECT_EQ(test::probed()[0].below, 0);  // f's result was dropped as the call asked
}

// f's ret runs on_exit instead of returning. on_exit's own ret then returns, so on_exit adds 2
// once and its 42 replaces the 1 as the result. main's exit target likewise runs last before main
// ends.
TEST(ScriptInstrControlTest, AnExitTargetRunsInsteadOfTheReturnOnce) {
  ScriptGame g;
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  call $f@GLOBAL 0
  sysp probe 1
  exit.set last
  ret
last:
  push.i 1
  stp.i @main_exit@GLOBAL
  ret
.function $f@GLOBAL
  exit.set on_exit
  push.i 1
  ret
on_exit:
  push.i 2
  stp.add.i @exits@GLOBAL
  push.i 42
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global_int("@exits@GLOBAL"), 2);
  EXPECT_EQ(g.global_int("@main_exit@GLOBAL"), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].i, 42);
  EXPECT_EQ(seen[0].below, 0);
}

TEST(ScriptInstrControlTest, SkipTargetsJumpAtOnceForAPendingEvent) {
  struct Case {
    const char* instruction;
    bool decide, cancel, middle;
    bool jumps;
  };
  const Case cases[] = {
      {"skip.decide", true, false, false, true}, {"skip.decide", false, true, true, false},
      {"skip.cancel", false, true, false, true}, {"skip.cancel", true, false, true, false},
      {"skip.middle", false, false, true, true}, {"skip.middle", true, true, false, false},
      {"skip.all", false, false, true, true},    {"skip.all", false, false, false, false},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    test::install_probe(g);
    g.module("start", test::entry_module(std::string(c.instruction) +
                                         " there | push.i 0 | sysp probe 1 | ret | there: | "
                                         "push.i 1 | sysp probe 1"));
    // prepare creates thread 0, so its pending flags can be set before the first instruction runs.
    g.prepare();
    ScriptThread* t = g.engine.interp.threads.find(0);
    t->pending_decide = c.decide;
    t->pending_cancel = c.cancel;
    t->pending_middle = c.middle;
    EXPECT_EQ(g.run(), kTurnRestart);
    ASSERT_EQ(test::probed().size(), 1u) << c.instruction;
    EXPECT_EQ(test::probed()[0].i, c.jumps ? 1 : 0) << c.instruction;
  }
}

TEST(ScriptInstrControlTest, LineMarkersPlaceReportsAndMarkLinesReadInThread0) {
  ScriptGame g;
  g.module("start", R"(
.lines 10
.entry main
main:
  line 3
  sysp 0x00C0FFEE 0      ; an unknown built-in: a report naming the line
  line 12                ; past the line count but inside the bitmap's slack
  line 200               ; outside the bitmap: not marked
  callp $f@GLOBAL 0
  push.s "start"
  sys module_visited 1
  stp.i @visited@GLOBAL
  push.s "other"
  sys module_visited 1
  stp.i @other@GLOBAL
  ret
.function $f@GLOBAL
  sysp 0x00C0FFEE 0      ; a new frame starts with its caller's line
  line 7
  sysp 0x00C0FFEE 0
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.box_texts(),
            "START.MJO(3) : 組み込み関数[00C0FFEE]は定義されていません\n"
            "START.MJO(200).START.MJO(200) : 組み込み関数[00C0FFEE]は定義されていません\n"
            "START.MJO(200).START.MJO(7) : 組み込み関数[00C0FFEE]は定義されていません\n");
  // The read marks are kept per module name and filled only by line markers run in thread 0.
  const ReadMarks* marks = g.engine.readmarks->get(readmarks_find(g.engine, "START.MJO"));
  ASSERT_NE(marks, nullptr);
  ASSERT_EQ(marks->bitmap.size(), 18u);
  EXPECT_EQ(marks->bitmap[0], 0x88);  // lines 3 and 7
  EXPECT_EQ(marks->bitmap[1], 0x10);  // line 12
  for (size_t i = 2; i < marks->bitmap.size(); ++i) EXPECT_EQ(marks->bitmap[i], 0) << i;
  // module_visited gives 1 for a module with marked lines and 0 for one never run.
  EXPECT_EQ(g.global_int("@visited@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@other@GLOBAL"), 0);
}

// The flag a line marker leaves for skipping: whether its line had been read before.
bool line_flag(Engine& engine, const BuiltinCall&) {
  push_int(engine, engine.interp.line_read ? 1 : 0);
  return true;
}
constexpr BuiltinDef kLineFlagRows[] = {{"line_flag", BuiltinKind::kOrdinary, line_flag}};

TEST(ScriptInstrControlTest, LinesReadBeforeAreFlagged) {
  ScriptGame g;
  g.engine.interp.builtins.add(kLineFlagRows);
  g.module("lib", ".entry e\ne:\n  line 3\n  ret\n");
  const auto seen = test::run_probed(g, R"(
.lines 10
.entry main
main:
  push.i 2
  stp.i @k@GLOBAL
again:
  line 5
  sys line_flag 0
  sysp probe 1
  line 6
  sys line_flag 0
  sysp probe 1
  load.i @k@GLOBAL predec
  jt again
  callp $f@GLOBAL 0
  sys line_flag 0        ; a call into a module without marks leaves the flag as it was
  sysp probe 1
  ret
.function $f@GLOBAL
  push.s "lib"
  sysp load_library 1
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  std::vector<int32_t> flags;
  for (const Probed& p : seen) flags.push_back(p.i);
  EXPECT_THAT(flags, ::testing::ElementsAre(0, 0, 1, 1, 1));
}

// Each ctrl name takes its own count of values off the stack, from 0 up to 6. After ctrl and text,
// the caller's 111 must be back on top with nothing below it.
TEST(ScriptInstrControlTest, MessageInstructionsTakeTheirValuesOffTheStack) {
  struct Case {
    const char* name;
    int values;
  };
  const Case cases[] = {{"c", 2}, {"l", 2}, {"o", 2}, {"f", 5}, {"g", 6},
                        {"s", 1}, {"t", 1}, {"d", 1}, {"n", 0}, {"", 0}};
  for (const Case& c : cases) {
    ScriptGame g;
    std::string code = "push.i 111";
    for (int i = 0; i < c.values; ++i) code += " | push.i " + std::to_string(i);
    code += std::string(" | ctrl \"") + c.name + "\" | text \"abc\" | sysp probe 1";
    const auto seen = test::run_probed(g, test::entry_module(code));
    EXPECT_EQ(g.box_texts(), "") << c.name;
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].i, 111) << c.name;
    EXPECT_EQ(seen[0].below, 0) << c.name;
  }
  // Text waits in the pending text until it is shown.
  for (const bool shown : {false, true}) {
    ScriptGame g;
    test::run_probed(
        g, test::entry_module(std::string(R"(text "ab" | text "cd")") + (shown ? " | show" : "")));
    EXPECT_EQ(g.engine.interp.pending_text, shown ? "" : "abcd");
  }
}

}  // namespace
}  // namespace vostel
