// Typed built-ins as scripts see them: the one adapter reads integer, float and text arguments
// exactly as the raw handlers read them (first argument on top, missing ones 0 or "") and pushes
// each kind of result, a double saturating into a float; and the table of names agrees with the
// rows every family registers.
#include "script/builtin_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "persist/settings_builtins.h"
#include "script/builtin_names.h"
#include "script/general_builtins.h"
#include "script/module_builtins.h"
#include "script/report_builtins.h"
#include "script/skip_builtins.h"
#include "script/thread_builtins.h"
#include "script/variable_builtins.h"
#include "shell/main_window_builtins.h"
#include "shell/shell_builtins.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;

// Which argument lands in which parameter shows in the digits.
int32_t ints(Engine&, int32_t first, int32_t second) { return first * 100 + second; }
float floats(Engine&, float x) { return x; }
// A double result is narrowed into a float that saturates, and the first argument comes off the
// top. "push.i 0 | push.f 0.5" gives x = 0.5, exponent = 0, so 0.5. "push.i 300 | push.i 1" gives
// 1 × 10^300, above the float maximum, so +inf. With x = -1 it gives -inf. With exponent -300 the
// result underflows to 0.
double scaled(Engine&, float x, float exponent) { return x * std::pow(10.0, exponent); }
// Counts the stored bytes without the terminating zero. "ab\x00cd" gives 5 because the inner zero
// counts. A two-byte Shift-JIS character gives 2. A non-text argument reads as "" and gives 0.
int32_t text_size(Engine&, std::string_view text) { return static_cast<int32_t>(text.size()); }
// The view is pushed as a new text whose stored size adds one terminating zero. "あa" is 2 + 1
// bytes, so it is stored as 4.
std::string_view echo(Engine&, std::string_view text) { return text; }
// "push.s "y" | push.s "x"" puts "x" on top, so a = "x" and b = "y", giving "x|y". A missing b
// reads as "", giving "x|".
std::string joined(Engine&, std::string_view a, std::string_view b) {
  return std::string(a) + "|" + std::string(b);
}

// Set only by remember. It is reset before the run so the final check of 41 can only come from the
// t_remember case.
int32_t remembered = 0;
// A void handler still leaves one value, an integer 0, so every case below finds exactly one
// result to probe.
void remember(Engine&, int32_t v) { remembered = v; }

// Each row is built by the builtin_row adapter from the handler's address and signature. The test
// adds the rows to the engine's table before running.
constexpr BuiltinDef kTypedRows[] = {
    builtin_row<&ints>("t_ints", BuiltinKind::kOrdinary),
    builtin_row<&floats>("t_floats", BuiltinKind::kOrdinary),
    builtin_row<&scaled>("t_scaled", BuiltinKind::kOrdinary),
    builtin_row<&text_size>("t_text_size", BuiltinKind::kOrdinary),
    builtin_row<&echo>("t_echo", BuiltinKind::kOrdinary),
    builtin_row<&joined>("t_joined", BuiltinKind::kOrdinary),
    builtin_row<&remember>("t_remember", BuiltinKind::kOrdinary),
};

// One expected result. type decides which of i, f or text/size is compared against the probe.
struct Case {
  std::string code;
  uint8_t type = kTypeInt;
  int32_t i = 0;
  float f = 0.0f;
  std::string text = "";  // UTF-8
  int32_t size = 0;       // a text's stored size, its zero included
};

TEST(ScriptTypedBuiltinTest, ArgumentsAreReadAndResultsPushedByType) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {.code = "push.i 2 | push.i 7 | sys t_ints 2", .i = 702},
      {.code = "push.f -2.7 | sys t_ints 1", .i = -200},
      {.code = R"(push.s "5" | push.i 1 | sys t_ints 2)", .i = 100},
      {.code = "sys t_ints 0", .i = 0},
      {.code = "push.f 2.5 | sys t_floats 1", .type = kTypeFloat, .f = 2.5f},
      {.code = "push.i 3 | sys t_floats 1", .type = kTypeFloat, .f = 3.0f},
      {.code = R"(push.s "1.5" | sys t_floats 1)", .type = kTypeFloat, .f = 0.0f},
      {.code = "sys t_floats 0", .type = kTypeFloat, .f = 0.0f},
      {.code = "push.i 0 | push.f 0.5 | sys t_scaled 2", .type = kTypeFloat, .f = 0.5f},
      {.code = "push.i 300 | push.i 1 | sys t_scaled 2", .type = kTypeFloat, .f = kInf},
      {.code = "push.i 300 | push.i -1 | sys t_scaled 2", .type = kTypeFloat, .f = -kInf},
      {.code = "push.i -300 | push.i 1 | sys t_scaled 2", .type = kTypeFloat, .f = 0.0f},
      // Texts come as stored: Shift-JIS, zero bytes included.
      {.code = R"(push.s "ab\x00cd" | sys t_text_size 1)", .i = 5},
      {.code = R"(push.s "あ" | sys t_text_size 1)", .i = 2},
      {.code = "push.i 7 | sys t_text_size 1", .i = 0},
      {.code = "sys t_text_size 0", .i = 0},
      {.code = R"(push.s "あa" | sys t_echo 1)", .type = kTypeString, .text = "あa", .size = 4},
      {.code = R"(push.s "a\x00b" | sys t_echo 1)",
       .type = kTypeString,
       .text = std::string("a\0b", 3),
       .size = 4},
      {.code = "push.f 1.5 | sys t_echo 1", .type = kTypeString, .text = "", .size = 1},
      {.code = R"(push.s "y" | push.s "x" | sys t_joined 2)",
       .type = kTypeString,
       .text = "x|y",
       .size = 4},
      {.code = R"(push.s "x" | sys t_joined 1)", .type = kTypeString, .text = "x|", .size = 3},
      // Nothing to return: an integer 0.
      {.code = "push.i 41 | sys t_remember 1", .i = 0},
  };
  // The probe after each case records the single result the built-in left, and how many values lie
  // below it.
  ScriptGame g;
  g.engine.interp.builtins.add(kTypedRows);
  std::string body = "push.i 0 | pop";
  // All cases run in one script, so the probes come back in case order. Index k of seen matches
  // cases[k].
  for (const Case& c : cases) body += " | " + c.code + " | sysp probe 1";
  remembered = 0;
  const std::vector<Probed> seen = test::run_probed(g, test::entry_module(body));
  ASSERT_EQ(seen.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const Probed& p = seen[k];
    // Nothing below the result means the adapter took off every argument it was given, including
    // arguments it could not read as its type.
    EXPECT_EQ(p.below, 0) << c.code;
    EXPECT_EQ(p.type, c.type) << c.code;
    if (c.type == kTypeInt) {
      EXPECT_EQ(p.i, c.i) << c.code;
    } else if (c.type == kTypeFloat) {
      // Exact float comparison, so the saturated infinities and the underflow to 0.0f must match
      // exactly.
      EXPECT_EQ(p.f, c.f) << c.code;
    } else {
      EXPECT_EQ(p.text, c.text) << c.code;
      EXPECT_EQ(p.size, c.size) << c.code;
    }
  }
  EXPECT_EQ(remembered, 41);
  // No report was shown, even for missing or mistyped arguments, which the adapter replaced with 0
  // or "".
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptBuiltinNamesTest, TheTableHoldsEveryNameOnceAndHandlersAgreeWithIt) {
  const auto names = builtin_names();
  EXPECT_EQ(names.size(), 375u);
  std::set<uint32_t> hashes;
  size_t waiting = 0;
  size_t stack_managing = 0;
  for (const BuiltinName& n : names) {
    // insert returns false in .second when the hash is already present. Two names colliding on one
    // hash would fail here.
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
    // Names whose hash has no handler in a fresh engine are skipped. registered counts only the
    // names that have one.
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
      module_builtins(), variable_builtins(), settings_builtins(),
      report_builtins(), skip_builtins(),     general_builtins(),
      thread_builtins(), shell_builtins(),    main_window_builtins(),
  };
  size_t rows = 0;
  for (const auto& family : families) rows += family.size();
  // If two families registered the same name, one row would replace the other and the row total
  // would exceed the table size.
  EXPECT_EQ(rows, table.size());
}

}  // namespace
}  // namespace vostel
