// The statement shapes compiled scripts are made of — `x op= a;`, `x++;`, `a[i][j] op= v;`,
// `t = "..."`, `t += "..."`, counting loops — in every scope and on the edge values of every
// operator. The interpreter runs these shapes fused on its fast path, and this suite runs again
// on the general path, so both must give what the instruction set says. Each module runs its
// statements twice: the first pass fills the position caches of globals, so that the second finds
// them warm and the fused handlers, not their fallbacks, do the work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>
#include <vector>

#include "support/value_probe.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;
using ::testing::HasSubstr;

// A module whose entry declares three integer locals (slots 0-2; the pass count is slot 2) and
// runs `body` twice.
std::string twice(const std::string& body) {
  return ".entry main\nmain:\n  locals int int int\n  push.i 2\n  stp.i _pass slot=2\npass:\n" +
         body + "  load.i _pass slot=2 predec\n  jt pass\n  ret\n";
}

// Runs the module; the probes of both passes, after checking that the first pass saw the same
// as the second and that every probe found only the three locals below its value.
std::vector<Probed> run_twice(ScriptGame& g, const std::string& body) {
  const std::vector<Probed> seen = test::run_probed(g, twice(body));
  EXPECT_EQ(seen.size() % 2, 0u);
  const size_t half = seen.size() / 2;
  for (size_t k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].below, 3) << "probe " << k;
    if (k < half) {
      EXPECT_EQ(seen[k].type, seen[k + half].type) << "probe " << k;
      if (seen[k].type == kTypeString) {
        EXPECT_EQ(seen[k].text, seen[k + half].text) << "probe " << k;
      } else if (!is_array_type(seen[k].type)) {
        EXPECT_EQ(seen[k].i, seen[k + half].i) << "probe " << k;
      }
    }
  }
  return std::vector<Probed>(seen.begin() + static_cast<ptrdiff_t>(half), seen.end());
}

// The variables a statement assigns to and the operands it takes, one of each scope.
constexpr const char* kTargets[] = {"_x slot=0", "@x@GLOBAL", "%x", "#x@GLOBAL"};
constexpr const char* kOperands[] = {"", "_v slot=1", "@v@GLOBAL", "%v"};  // "": a literal

struct AssignCase {
  const char* op;  // the mnemonic after "st" / "stp"
  int32_t initial;
  int32_t value;
  int32_t after;   // the variable
  int32_t result;  // the expression
};

constexpr AssignCase kAssignments[] = {
    {".i", 3, 9, 9, 9},
    {".mul.i", 65536, 65537, 65536, 65536},
    {".mul.i", INT_MIN, -1, INT_MIN, INT_MIN},
    {".div.i", -7, 2, -3, -3},
    {".div.i", 7, 0, 70000, 70000},
    {".div.i", 214749, 0, -2147477296, -2147477296},  // x * 10000 wraps as well
    {".div.i", INT_MIN, -1, INT_MIN, INT_MIN},
    {".mod.i", -7, 2, -1, -1},
    {".mod.i", 7, 0, 7, 0},  // the variable stays, the expression is 0
    {".mod.i", INT_MIN, -1, 0, 0},
    {".add.i", INT_MAX, 1, INT_MIN, INT_MIN},
    {".sub.i", INT_MIN, 1, INT_MAX, INT_MAX},
    {".shl.i", 1, 33, 2, 2},
    {".shl.i", 1, -1, INT_MIN, INT_MIN},
    {".shr.i", -8, 33, -4, -4},
    {".shr.i", INT_MIN, 35, -268435456, -268435456},
    {".bitand.i", 12, 10, 8, 8},
    {".xor.i", 12, 10, 6, 6},
    {".bitor.i", 12, 10, 14, 14},
};

TEST(ScriptStatementShapeTest, AssignmentsOfEveryOperatorInEveryScopeFromEveryOperand) {
  for (const char* x : kTargets) {
    for (const char* v : kOperands) {
      std::string body;
      for (const AssignCase& c : kAssignments) {
        for (const bool removed : {true, false}) {
          body += "  push.i " + std::to_string(c.initial) + "\n  stp.i " + x + "\n";
          if (*v) {
            body += "  push.i " + std::to_string(c.value) + "\n  stp.i " + v + "\n  load.i " + v;
          } else {
            body += "  push.i " + std::to_string(c.value);
          }
          body += std::string("\n  ") + (removed ? "stp" : "st") + c.op + " " + x + "\n";
          if (!removed) body += "  sysp probe 1\n";  // the expression's value
          body += std::string("  load.i ") + x + "\n  sysp probe 1\n";
        }
      }
      ScriptGame g;
      const std::vector<Probed> seen = run_twice(g, body);
      EXPECT_EQ(g.box_texts(), "") << x << " " << v;
      ASSERT_EQ(seen.size(), 3 * std::size(kAssignments)) << x << " " << v;
      for (size_t k = 0; k < std::size(kAssignments); ++k) {
        const AssignCase& c = kAssignments[k];
        const std::string what = std::string(c.op) + " " + std::to_string(c.initial) + ", " +
                                 std::to_string(c.value) + " into " + x + " from " +
                                 (*v ? v : "a literal");
        EXPECT_EQ(seen[3 * k].i, c.after) << "removed " << what;
        EXPECT_EQ(seen[3 * k + 1].i, c.result) << "kept " << what;
        EXPECT_EQ(seen[3 * k + 2].i, c.after) << "kept " << what;
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(seen[3 * k + j].type, kTypeInt) << what;
      }
    }
  }
}

TEST(ScriptStatementShapeTest, AVariableAssignedFromItself) {
  for (const char* x : kTargets) {
    ScriptGame g;
    const std::string load = std::string("  load.i ") + x + "\n";
    const std::vector<Probed> seen =
        run_twice(g, std::string("  push.i 21\n  stp.i ") + x + "\n" + load + "  stp.add.i " + x +
                         "\n" + load + "  sysp probe 1\n" + load + "  stp.mod.i " + x + "\n" +
                         load + "  sysp probe 1\n");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].i, 42) << x;
    EXPECT_EQ(seen[1].i, 0) << x;
  }
}

TEST(ScriptStatementShapeTest, IncrementStatementsWrapInEveryScope) {
  struct Case {
    const char* modifiers;
    int32_t initial;
    int32_t after;
  };
  const Case cases[] = {
      {"postinc", INT_MAX, INT_MIN}, {"preinc", 5, 6},
      {"postdec", INT_MIN, INT_MAX}, {"predec", 0, -1},
      {"postinc neg", 5, 6},  // a unary operator changes nothing
  };
  for (const char* x : kTargets) {
    std::string body;
    for (const Case& c : cases) {
      body += "  push.i " + std::to_string(c.initial) + "\n  stp.i " + x + "\n  load.i " + x + " " +
              c.modifiers + "\n  pop\n  load.i " + x + "\n  sysp probe 1\n";
    }
    ScriptGame g;
    const std::vector<Probed> seen = run_twice(g, body);
    EXPECT_EQ(g.box_texts(), "") << x;
    ASSERT_EQ(seen.size(), std::size(cases)) << x;
    for (size_t k = 0; k < std::size(cases); ++k) {
      EXPECT_EQ(seen[k].i, cases[k].after) << x << " " << cases[k].modifiers;
    }
  }
}

TEST(ScriptStatementShapeTest, ValuesThatAreNotPlainIntegersTakeTheGeneralPath) {
  const std::string mismatch = "発見した変数のタイプが違うエラー";
  struct Case {
    const char* body;  // " | " between instructions; the value left is probed
    uint8_t type;
    int32_t bits;
    bool reported;  // a type mismatch box, once a pass
  };
  const Case cases[] = {
      // A float or string variable takes a compound assignment as an integer of its value.
      {"push.f 2.5 | stp.f @x@GLOBAL | push.i 1 | stp.add.i @x@GLOBAL | load.i @x@GLOBAL", kTypeInt,
       3, false},
      {"push.f 2.5 | stp.f _x slot=0 | push.i 1 | stp.add.i _x slot=0 | load.i _x slot=0", kTypeInt,
       3, false},
      {R"(push.s "t" | stp.s _x slot=0 | push.i 1 | stp.add.i _x slot=0 | load.i _x slot=0)",
       kTypeInt, 1, false},
      // A plain store replaces whatever was there.
      {"push.f 2.5 | stp.f _x slot=0 | push.i 4 | stp.i _x slot=0 | load.i _x slot=0", kTypeInt, 4,
       false},
      {R"(push.s "t" | stp.s %x | push.i 4 | stp.i %x | load.i %x)", kTypeInt, 4, false},
      // An integer load of a float variable is reported and goes on with the float.
      {"push.f 2.5 | stp.f _v slot=1 | push.i 1 | stp.i _x slot=0 | load.i _v slot=1 | "
       "stp.add.i _x slot=0 | load.i _x slot=0",
       kTypeInt, 3, true},
      {"push.f 2.5 | stp.f @x@GLOBAL | load.i @x@GLOBAL postinc | pop | load.f @x@GLOBAL",
       kTypeFloat, std::bit_cast<int32_t>(2.5f), true},
      {"push.i 4 | sys int_array_create 1 | stp.ia _a slot=0 | push.i 9 | push.i 1 | "
       "estp.i _a slot=0 | push.f 1.7 | stp.f _v slot=1 | load.i _v slot=1 | load.elem.i _a slot=0",
       kTypeInt, 9, true},
      // Element stores take a float value's bits.
      {"push.i 4 | sys int_array_create 1 | stp.ia _a slot=0 | push.i 1 | stp.i _v slot=1 | "
       "push.f 1.5 | load.i _v slot=1 | estp.i _a slot=0 | push.i 1 | load.elem.i _a slot=0",
       kTypeInt, std::bit_cast<int32_t>(1.5f), false},
      // A concatenation onto a number starts from the empty text.
      {R"(push.i 5 | stp.i _x slot=0 | push.s "ab" | stp.add.s _x slot=0 | load.s _x slot=0)",
       kTypeString, 0, false},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    std::string body = c.body;
    for (size_t at = body.find(" | "); at != std::string::npos; at = body.find(" | ", at)) {
      body.replace(at, 3, "\n  ");
    }
    const std::vector<Probed> seen = run_twice(g, "  " + body + "\n  sysp probe 1\n");
    ASSERT_EQ(seen.size(), 1u) << c.body;
    EXPECT_EQ(seen[0].type, c.type) << c.body;
    if (c.type == kTypeString) {
      EXPECT_EQ(seen[0].text, "ab") << c.body;
    } else {
      EXPECT_EQ(seen[0].i, c.bits) << c.body;
    }
    if (c.reported) {
      EXPECT_THAT(g.box_texts(), HasSubstr(mismatch)) << c.body;
      EXPECT_EQ(g.platform.boxes().size(), 2u) << c.body << "\n" << g.box_texts();
    } else {
      EXPECT_EQ(g.box_texts(), "") << c.body;
    }
  }
}

// Arrays of extents (4), (4, 3) and (4, 3, 2); the indices are pushed in order, so the last one
// pushed is the first index. Each element is written and read back once with the indices in
// locals and once with them as literals on the stack.
TEST(ScriptStatementShapeTest, ElementsOfOneTwoAndThreeIndicesWrapIntoTheirExtents) {
  struct Case {
    std::vector<int32_t> indices;
    uint32_t element;
  };
  const Case cases[] = {
      {{1}, 1},        {{-1}, 3},       {{4}, 0},          {{INT_MIN}, 0},
      {{INT_MAX}, 3},  {{2, 1}, 9},     {{-1, -1}, 11},    {{5, 4}, 8},
      {{1, 2, 1}, 21}, {{0, 0, -1}, 3}, {{-3, -1, 5}, 21}, {{0, 0, INT_MIN}, 0},
      {{1, 2, 3}, 23}, {{1, 0, 0}, 12},
  };
  const int32_t extents[] = {2, 3, 4};  // pushed in this order: the last is extent 1
  for (const Case& c : cases) {
    const size_t n = c.indices.size();
    const std::string idx = " idx=" + std::to_string(n) + "\n";
    // The array in local 3 (and in @a, to be looked at afterwards), the indices in locals 4 on.
    std::string body = "  locals int[] int int int\n";
    for (size_t i = 3 - n; i < 3; ++i) body += "  push.i " + std::to_string(extents[i]) + "\n";
    body += "  sys int_array_create " + std::to_string(n) +
            "\n  stp.ia _a slot=3\n  load.ia _a slot=3\n  stp.ia @a@GLOBAL\n";
    std::string loads;
    std::string literals;
    for (size_t i = 0; i < n; ++i) {
      const std::string slot = "_i slot=" + std::to_string(4 + i);
      body += "  push.i " + std::to_string(c.indices[i]) + "\n  stp.i " + slot + "\n";
      loads += "  load.i " + slot + "\n";
      literals += "  push.i " + std::to_string(c.indices[i]) + "\n";
    }
    // a[...] = 77; a[...] += 5 through locals, read through literals; a[...] *= 3 through
    // literals, read through locals.
    body += "  push.i 77\n" + loads + "  estp.i _a slot=3" + idx + "  push.i 5\n" + loads +
            "  estp.add.i _a slot=3" + idx + literals + "  load.elem.i _a slot=3" + idx +
            "  sysp probe 1\n  push.i 3\n" + literals + "  estp.mul.i _a slot=3" + idx + loads +
            "  load.elem.i _a slot=3" + idx + "  sysp probe 1\n  pop\n  pop\n  pop\n  pop\n";
    ScriptGame g;
    const std::vector<Probed> seen = test::run_probed(g, twice(body));
    EXPECT_EQ(g.box_texts(), "");
    ASSERT_EQ(seen.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(seen[k].i, k % 2 == 0 ? 82 : 246) << n << " indices, probe " << k;
      EXPECT_EQ(seen[k].below, 7) << n << " indices, probe " << k;
    }
    const ScriptValue* a = g.global("@a@GLOBAL");
    ASSERT_NE(a, nullptr);
    for (uint32_t k = 0; k < a->a->count; ++k) {
      EXPECT_EQ(test::int_at(a->a, k), k == c.element ? 246 : 0)
          << n << " indices, element " << k << " of " << a->a->count;
    }
  }
}

TEST(ScriptStatementShapeTest, CompoundElementAssignmentsFromLocalIndices) {
  const AssignCase cases[] = {
      {".i", 3, 9, 9, 9},
      {".mul.i", 7, 3, 21, 21},
      {".div.i", 7, 0, 70000, 70000},
      {".div.i", INT_MIN, -1, INT_MIN, INT_MIN},
      {".mod.i", 7, 3, 1, 1},
      {".mod.i", 7, 0, 0, 0},  // unlike a variable, the element becomes 0
      {".mod.i", INT_MIN, -1, 0, 0},
      {".add.i", INT_MAX, 1, INT_MIN, INT_MIN},
      {".sub.i", INT_MIN, 1, INT_MAX, INT_MAX},
      {".shl.i", 1, 33, 2, 2},
      {".shr.i", -8, 33, -4, -4},
      {".bitand.i", 12, 10, 8, 8},
      {".xor.i", 12, 10, 6, 6},
      {".bitor.i", 12, 10, 14, 14},
  };
  // a[2][1] of an int[3][4], indices in locals 0 and 1; the array in global @a.
  std::string body =
      "  push.i 4\n  push.i 3\n  sys int_array_create 2\n  stp.ia @a@GLOBAL\n"
      "  push.i 1\n  stp.i _j slot=0\n  push.i 2\n  stp.i _k slot=1\n";
  const std::string loads = "  load.i _j slot=0\n  load.i _k slot=1\n";
  for (const AssignCase& c : cases) {
    for (const bool removed : {true, false}) {
      body += "  push.i " + std::to_string(c.initial) + "\n" + loads +
              "  estp.i @a@GLOBAL idx=2\n  push.i " + std::to_string(c.value) + "\n" + loads +
              "  " + (removed ? "estp" : "est") + c.op + " @a@GLOBAL idx=2\n";
      if (!removed) body += "  sysp probe 1\n";
      body += loads + "  load.elem.i @a@GLOBAL idx=2\n  sysp probe 1\n";
    }
  }
  ScriptGame g;
  const std::vector<Probed> seen = run_twice(g, body);
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 3 * std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const AssignCase& c = cases[k];
    const std::string what =
        std::string(c.op) + " " + std::to_string(c.initial) + ", " + std::to_string(c.value);
    EXPECT_EQ(seen[3 * k].i, c.after) << "removed " << what;
    EXPECT_EQ(seen[3 * k + 1].i, c.result) << "kept " << what;
    EXPECT_EQ(seen[3 * k + 2].i, c.after) << "kept " << what;
  }
  const ScriptArray* a = g.global("@a@GLOBAL")->a;
  // The last case's value is in element 2 + 1 * 3; no other was touched.
  for (uint32_t k = 0; k < a->count; ++k) EXPECT_EQ(test::int_at(a, k), k == 5 ? 14 : 0) << k;
}

TEST(ScriptStatementShapeTest, StringLiteralsStoredIntoAndAppendedToLocals) {
  struct Case {
    const char* before;  // puts what the local holds first on the stack
    const char* type;    // its type's suffix
    const char* statements;
    const char* text;
    int32_t size;
  };
  const Case cases[] = {
      {"push.i 5", "i", R"(push.s "ab" | stp.s _x slot=0)", "ab", 3},
      {R"(push.s "old")", "s", R"(push.s "ab" | stp.s _x slot=0)", "ab", 3},
      {"push.i 2 | sys int_array_create 1", "ia", R"(push.s "ab" | stp.s _x slot=0)", "ab", 3},
      {"push.i 5", "i", R"(push.s.raw "ab" | stp.s _x slot=0)", "ab", 3},  // no zero in the file
      {R"(push.s "ab")", "s", R"(push.s "cd" | stp.add.s _x slot=0)", "abcd", 5},
      {R"(push.s "ab")", "s", R"(push.s "" | stp.add.s _x slot=0)", "ab", 3},
      {R"(push.s "")", "s", R"(push.s.raw "cd" | stp.add.s _x slot=0)", "cd", 3},
      {R"(push.s "ab")", "s", R"(load.s _x slot=0 | push.s "cd" | add.s | stp.s _x slot=0)", "abcd",
       5},
      // Another local gets the result: this one keeps its text.
      {R"(push.s "ab")", "s", R"(load.s _x slot=0 | push.s "cd" | add.s | stp.s _v slot=1)", "ab",
       3},
      {R"(push.s "アイ")", "s",
       R"(push.s "ウ" | stp.add.s _x slot=0 | push.s "エ" | stp.add.s _x slot=0)", "アイウエ", 9},
  };
  for (const Case& c : cases) {
    // What the local holds first is kept in @first as well, which must not see the change.
    const std::string t = c.type;
    const std::string code =
        std::string(c.before) + " | stp." + t + " _x slot=0 | load." + t + " _x slot=0 | stp." + t +
        " @first@GLOBAL | load." + t + " @first@GLOBAL | sysp probe 1 | " + c.statements +
        " | load.s _x slot=0 | sysp probe 1 | load." + t + " @first@GLOBAL | sysp probe 1";
    std::string body = "  " + code + "\n";
    for (size_t at = body.find(" | "); at != std::string::npos; at = body.find(" | ", at)) {
      body.replace(at, 3, "\n  ");
    }
    ScriptGame g;
    const std::vector<Probed> seen = run_twice(g, body);
    EXPECT_EQ(g.box_texts(), "") << code;
    ASSERT_EQ(seen.size(), 3u) << code;
    EXPECT_EQ(seen[1].type, kTypeString) << code;
    EXPECT_EQ(seen[1].text, c.text) << code;
    EXPECT_EQ(seen[1].size, c.size) << code;
    EXPECT_EQ(seen[2].type, seen[0].type) << code;
    EXPECT_EQ(seen[2].object, seen[0].object) << code;
    EXPECT_EQ(seen[2].text, seen[0].text) << code;
    EXPECT_EQ(seen[2].i, seen[0].i) << code;
    // Once the local is gone, @first holds the only reference to what it held.
    const ScriptValue* first = g.global("@first@GLOBAL");
    ASSERT_NE(first, nullptr) << code;
    if (first->type == kTypeString) {
      EXPECT_EQ(first->s->refs, 1) << code;
    } else if (first->type == kTypeIntArray) {
      EXPECT_EQ(first->a->refs, 1) << code;
    }
  }
}

TEST(ScriptStatementShapeTest, CountingLoopsAsTheCompilerWritesThem) {
  // s = 0; i = 0; while (i < n) { s += i; i++ }   with s and i in each scope
  for (const char* s : kTargets) {
    for (const char* i : {"_i slot=1", "@i@GLOBAL", "%i"}) {
      for (const int32_t n : {0, 1, 1000}) {
        const std::string limit = std::to_string(n);
        ScriptGame g;
        const std::vector<Probed> seen =
            run_twice(g, std::string("  push.i 0\n  stp.i ") + s + "\n  push.i 0\n  stp.i " + i +
                             "\nloop:\n  load.i " + i + "\n  push.i " + limit +
                             "\n  lt.i\n  jf done\n" + "  load.i " + i + "\n  stp.add.i " + s +
                             "\n  load.i " + i + " postinc\n  pop\n  jmp loop\ndone:\n  load.i " +
                             s + "\n  sysp probe 1\n" + "  load.i " + i + "\n  sysp probe 1\n");
        ASSERT_EQ(seen.size(), 2u) << s << " " << i << " " << n;
        EXPECT_EQ(seen[0].i, n * (n - 1) / 2) << s << " " << i << " " << n;
        EXPECT_EQ(seen[1].i, n) << s << " " << i << " " << n;
      }
    }
  }
}

}  // namespace
}  // namespace vostel
