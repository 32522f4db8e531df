// Operators, conversions, loads and assignments with their numeric quirks: what a script
// computes must match what games compiled for the original runtime expect, including division
// by zero, wrapping, the -1 of some comparisons and the conversions of element stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

#include "support/value_probe.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;

// Runs `body` followed by a probe of the value it leaves on top and returns what the probe saw;
// the run must end normally and without any box.
Probed run_probe(ScriptGame& g, const std::string& body) {
  // The script ends with "sysp probe 1", which records the value left on top. The last recording
  // is what gets returned.
  test::install_probe(g);
  g.module("start", test::entry_module(body + " | sysp probe 1"));
  EXPECT_EQ(g.run(), kTurnRestart) << body;
  EXPECT_EQ(g.box_texts(), "") << body;
  // If the run stopped before the probe, there is nothing to return, so the test fails and a
  // default Probed comes back.
  if (test::probed().empty()) {
    ADD_FAILURE() << "the probe was not reached: " << body;
    return {};
  }
  return test::probed().back();
}

struct IntCase {
  const char* code;
  int32_t expected;
};

void expect_int_results(std::initializer_list<IntCase> cases) {
  // Each case gets a fresh game, so no variable or probe record carries over from the previous
  // case.
  for (const IntCase& c : cases) {
    ScriptGame g;
    const Probed p = run_probe(g, c.code);
    EXPECT_EQ(p.type, kTypeInt) << c.code;
    EXPECT_EQ(p.i, c.expected) << c.code;
    EXPECT_EQ(p.below, 0) << c.code;  // both operands were consumed
  }
}

struct FloatCase {
  const char* code;
  float expected;
};

// Same as expect_int_results, except the value left must be a float.
void expect_float_results(std::initializer_list<FloatCase> cases) {
  for (const FloatCase& c : cases) {
    ScriptGame g;
    const Probed p = run_probe(g, c.code);
    EXPECT_EQ(p.type, kTypeFloat) << c.code;
    EXPECT_FLOAT_EQ(p.f, c.expected) << c.code;
    EXPECT_EQ(p.below, 0) << c.code;
  }
}

TEST(ScriptInstrOperatorTest, IntegerArithmeticNeverTrapsAndWraps) {
  // Integer division by zero gives x * 10000, which itself wraps: 214749 * 10000 = 2147490000, and
  // 2147490000 - 2^32 = -2147477296. Quotients truncate toward zero, INT_MIN / -1 stays INT_MIN, a
  // remainder by 0 is 0, and 65536 * 65537 wraps to 65536.
  expect_int_results({
      {"push.i 7 | push.i 0 | div.i", 70000},
      {"push.i 214749 | push.i 0 | div.i", -2147477296},  // x * 10000 wraps as well
      {"push.i -7 | push.i 2 | div.i", -3},
      {"push.i -2147483648 | push.i -1 | div.i", INT_MIN},
      {"push.i 7 | push.i 0 | mod.i", 0},
      {"push.i -7 | push.i 2 | mod.i", -1},
      {"push.i -2147483648 | push.i -1 | mod.i", 0},
      {"push.i 2147483647 | push.i 1 | add.i", INT_MIN},
      {"push.i -2147483648 | push.i 1 | sub.i", INT_MAX},
      {"push.i 10 | push.i 3 | sub.i", 7},
      {"push.i 65536 | push.i 65537 | mul.i", 65536},
      {"push.i -2147483648 | push.i -1 | mul.i", INT_MIN},
  });
}

TEST(ScriptInstrOperatorTest, ShiftsUseTheLowFiveBitsOfTheCount) {
  // Only the count's low five bits are used: 33 acts as 1, 32 as 0, and -1 as 31, so 1 << 31 is
  // INT_MIN. INT_MIN >> 35 acts as >> 3 and keeps the sign: -268435456.
  expect_int_results({
      {"push.i 1 | push.i 33 | shl.i", 2},
      {"push.i 5 | push.i 32 | shl.i", 5},
      {"push.i 1 | push.i -1 | shl.i", INT_MIN},
      {"push.i 256 | push.i 4 | shr.i", 16},
      {"push.i -8 | push.i 1 | shr.i", -4},  // arithmetic
      {"push.i -2147483648 | push.i 35 | shr.i", -268435456},
      {"push.i -1 | push.i 31 | shr.i", -1},
  });
}

TEST(ScriptInstrOperatorTest, BitwiseAndLogicalOperators) {
  // and.i and or.i test for nonzero and give 1 or 0. bitand.i, bitor.i and xor.i work bit by bit.
  expect_int_results({
      {"push.i 12 | push.i 10 | xor.i", 6},
      {"push.i 12 | push.i 10 | bitand.i", 8},
      {"push.i 12 | push.i 10 | bitor.i", 14},
      {"push.i 2 | push.i 4 | and.i", 1},  // logical: 2 & 4 would be 0
      {"push.i -1 | push.i 0 | and.i", 0},
      {"push.i 0 | push.i -7 | or.i", 1},
      {"push.i 0 | push.i 0 | or.i", 0},
      {"push.i 0 | not.i", 1},
      {"push.i 5 | not.i", 0},
      {"push.i 0 | bitnot.i", -1},
      {"push.i 5 | neg.i", -5},
      {"push.i -2147483648 | neg.i", INT_MIN},
      {"push.i 5 | plus.i", 5},
  });
}

TEST(ScriptInstrOperatorTest, ComparisonsGiveOneOrMinusOneAsTheOriginalDid) {
  // Integer ge gives -1 when true and lt gives 1, while le, gt, eq and ne give 1. Float lt and ge
  // also give -1. A false comparison is 0 in every case.
  expect_int_results({
      {"push.i 3 | push.i 2 | ge.i", -1},
      {"push.i 2 | push.i 3 | ge.i", 0},
      {"push.i 2 | push.i 2 | ge.i", -1},
      {"push.i 2 | push.i 3 | lt.i", 1},
      {"push.i 3 | push.i 2 | lt.i", 0},
      {"push.i -1 | push.i 1 | lt.i", 1},  // signed
      {"push.i 2 | push.i 2 | le.i", 1},
      {"push.i 3 | push.i 2 | le.i", 0},
      {"push.i 3 | push.i 2 | gt.i", 1},
      {"push.i 2 | push.i 2 | gt.i", 0},
      {"push.i 4 | push.i 4 | eq.i", 1},
      {"push.i 4 | push.i 5 | ne.i", 1},
      // Float comparisons: integer results, -1 for a true < and >=.
      {"push.f 2 | push.f 3 | lt.f", -1},
      {"push.f 3 | push.f 2 | lt.f", 0},
      {"push.f 3 | push.f 2 | ge.f", -1},
      {"push.f 2 | push.f 3 | ge.f", 0},
      {"push.f 2 | push.f 2 | le.f", 1},
      {"push.f 3 | push.f 2 | gt.f", 1},
      {"push.f 1.5 | push.f 1.5 | eq.f", 1},
      {"push.f 1.5 | push.f 2.5 | ne.f", 1},
      {"push.i 2 | push.f 2.5 | lt.f", -1},  // an integer operand is converted
      {"push.i 3 | push.f 3 | eq.f", 1},
  });
}

TEST(ScriptInstrOperatorTest, StringComparisonsIgnoreTheCaseOfSingleByteLettersOnly) {
  // Single-byte letters compare as if lowercase, so "b" > "A" and "a" < "B". A shorter prefix
  // sorts first.
  expect_int_results({
      {R"(push.s "ABC" | push.s "abc" | eq.s)", 1},
      {R"(push.s "ABC" | push.s "abc" | ne.s)", 0},
      {R"(push.s "b" | push.s "A" | gt.s)", 1},
      {R"(push.s "A" | push.s "b" | gt.s)", 0},
      {R"(push.s "a" | push.s "B" | lt.s)", 1},
      {R"(push.s "ab" | push.s "abc" | lt.s)", 1},
      {R"(push.s "" | push.s "a" | lt.s)", 1},
      {R"(push.s "" | push.s "" | eq.s)", 1},
      // ヂ (83 61) and ア (83 41) differ only by a trail byte that looks like a letter.
      {R"(push.s "ヂ" | push.s "ア" | eq.s)", 0},
      {R"(push.s "ヂ" | push.s "ア" | gt.s)", 1},
      {R"(push.s "Ａ" | push.s "ａ" | eq.s)", 0},  // double-byte letters are not folded
      {R"(push.s "aア" | push.s "Aア" | eq.s)", 1},
  });
}

TEST(ScriptInstrOperatorTest, ArrayComparisonsAskForTheSameObject) {
  // a and c are separate arrays of the same size. b is set by loading a and storing it, so it must
  // refer to a's array.
  const char* setup =
      "push.i 2 | sys int_array_create 1 | stp.ia @a@GLOBAL | "
      "push.i 2 | sys int_array_create 1 | stp.ia @c@GLOBAL | "
      "push.i 2 | sys fixed_array_create 1 | stp.fa @fa@GLOBAL | "
      "push.i 2 | sys string_array_create 1 | stp.sa @sa@GLOBAL | "
      "load.ia @a@GLOBAL | stp.ia @b@GLOBAL | ";
  const IntCase cases[] = {
      {"load.ia @a@GLOBAL | load.ia @a@GLOBAL | eq.ia", 1},
      {"load.ia @a@GLOBAL | load.ia @b@GLOBAL | eq.ia", 1},  // a copy shares the array
      {"load.ia @a@GLOBAL | load.ia @c@GLOBAL | eq.ia", 0},  // same contents, other array
      {"load.ia @a@GLOBAL | load.ia @c@GLOBAL | ne.ia", 1},
      {"load.ia @a@GLOBAL | load.ia @b@GLOBAL | ne.ia", 0},
      {"load.fa @fa@GLOBAL | load.fa @fa@GLOBAL | eq.fa", 1},
      {"load.sa @sa@GLOBAL | load.sa @sa@GLOBAL | ne.sa", 0},
  };
  for (const IntCase& c : cases) {
    ScriptGame g;
    // The setup runs before each case's comparison, in the same script.
    const Probed p = run_probe(g, std::string(setup) + c.code);
    EXPECT_EQ(p.type, kTypeInt) << c.code;
    EXPECT_EQ(p.i, c.expected) << c.code;
    EXPECT_EQ(p.below, 0) << c.code;
  }
}

TEST(ScriptInstrOperatorTest, FloatArithmetic) {
  // Float arithmetic converts integer operands, as in 3 / 2 giving 1.5. neg.f also converts and
  // negates (3 becomes -3.0), and to.f turns 7 into 7.0.
  expect_float_results({
      {"push.f 7 | push.f 0 | div.f", 700000.0f},                // the divisor 0.0 becomes 0.00001
      {"push.f 7 | push.f.bits 0x80000000 | div.f", 700000.0f},  // -0.0 is a zero too
      {"push.i 3 | push.i 2 | div.f", 1.5f},
      {"push.f 1.5 | push.i 4 | mul.f", 6.0f},
      {"push.f 0.25 | push.f 0.5 | add.f", 0.75f},
      {"push.f 1 | push.f 0.25 | sub.f", 0.75f},
      {"push.f 2.5 | neg.f", -2.5f},
      {"push.i 3 | neg.f", -3.0f},
      {"push.f 2.5 | not.f", 2.5f},  // logical not of a float does nothing
      {"push.f 2.5 | plus.f", 2.5f},
      {"push.i 7 | to.f", 7.0f},
  });
}

TEST(ScriptInstrOperatorTest, FloatToIntegerTruncatesTowardZeroAndSaturatesToIntMin) {
  // Conversion truncates toward zero. Anything outside the int range, along with NaN and infinity,
  // gives INT_MIN. 2147483520 is 2^31 - 128, which is still in range.
  expect_int_results({
      {"push.f -2.75 | to.i", -2},
      {"push.f 2.75 | to.i", 2},
      {"push.f -0.5 | to.i", 0},
      {"push.f 2147483520 | to.i", 2147483520},  // the largest float below 2^31
      {"push.f -2147483648 | to.i", INT_MIN},
      {"push.f 3e9 | to.i", INT_MIN},
      {"push.f -3e9 | to.i", INT_MIN},
      {"push.f.bits 0x7FC00000 | to.i", INT_MIN},  // NaN
      {"push.f.bits 0x7F800000 | to.i", INT_MIN},  // infinity
      {"push.f -2.5 | st.i @t@GLOBAL", -2},        // a store converts the value it keeps
  });
}

TEST(ScriptInstrOperatorTest, StringsAreAlwaysTerminatedAndConcatenationAddsSizes) {
  struct Case {
    const char* code;
    const char* text;
    int32_t size;
  };
  // size counts the terminating zero: "abcd" is 4 + 1. "アイ" is two double-byte characters, so 4
  // bytes + 1 = 5.
  const Case cases[] = {
      {R"(push.s "ab" | push.s "cd" | add.s)", "abcd", 5},
      {R"(push.s "" | push.s "" | add.s)", "", 1},
      {R"(push.s "ア" | push.s "イ" | add.s)", "アイ", 5},
      {R"(push.s.raw "abc")", "abc", 4},  // the file's bytes lack the zero
      {R"(push.s.raw "")", "", 1},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    const Probed p = run_probe(g, c.code);
    EXPECT_EQ(p.type, kTypeString) << c.code;
    EXPECT_EQ(p.text, c.text) << c.code;
    EXPECT_EQ(p.size, c.size) << c.code;
    EXPECT_EQ(p.below, 0) << c.code;
  }
}

TEST(ScriptInstrLoadTest, IncrementModesChangeTheVariableAndUnaryOperatorsOnlyTheValue) {
  struct Case {
    int32_t initial;
    const char* modifiers;
    int32_t pushed;
    int32_t after;
  };
  // Each row gives the start value, the modifiers on the load, the value pushed, and the variable
  // afterwards. Increments change the variable; neg, not and bitnot change only the pushed copy.
  // For "preinc bitnot", 5 becomes 6 and ~6 = -7. For "postdec not" from 0, the pushed value is !0
  // = 1 and the variable is -1.
  const Case cases[] = {
      {5, "", 5, 5},
      {5, "preinc", 6, 6},
      {5, "predec", 4, 4},
      {5, "postinc", 5, 6},
      {5, "postdec", 5, 4},
      {5, "postinc neg", -5, 6},
      {5, "preinc neg", -6, 6},
      {5, "not", 0, 5},
      {0, "postdec not", 1, -1},
      {5, "preinc bitnot", -7, 6},
      {INT_MAX, "preinc", INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    for (const bool element : {false, true}) {
      ScriptGame g;
      const std::string init = std::to_string(c.initial);
      // The element form first stores the value at a[1] (the value is pushed before the index) and
      // then loads a[1] with the same modifiers. Both forms must agree.
      const std::string code =
          element ? "push.i 3 | sys int_array_create 1 | stp.ia @a@GLOBAL | push.i " + init +
                        " | push.i 1 | estp.i @a@GLOBAL | push.i 1 | load.elem.i @a@GLOBAL " +
                        c.modifiers
                  : "push.i " + init + " | stp.i @v@GLOBAL | load.i @v@GLOBAL " + c.modifiers;
      const Probed p = run_probe(g, code);
      EXPECT_EQ(p.type, kTypeInt) << code;
      EXPECT_EQ(p.i, c.pushed) << code;
      EXPECT_EQ(p.below, 0) << code;
      if (element) {
        ASSERT_NE(g.global("@a@GLOBAL"), nullptr);
        EXPECT_EQ(test::int_at(g.global("@a@GLOBAL")->a, 1), c.after) << code;
      } else {
        EXPECT_EQ(g.global_int("@v@GLOBAL"), c.after) << code;
      }
    }
  }
}

TEST(ScriptInstrLoadTest, FloatLoadsCountInStepsOfOneAndOnlyNegate) {
  struct Case {
    const char* modifiers;
    float pushed;
    float after;
  };
  // Float increments step by 1.0, so 1.5 becomes 2.5 or 0.5. not and bitnot have no effect on a
  // float.
  const Case cases[] = {
      {"preinc", 2.5f, 2.5f},  {"predec", 0.5f, 0.5f},       {"postinc", 1.5f, 2.5f},
      {"postdec", 1.5f, 0.5f}, {"neg postinc", -1.5f, 2.5f}, {"not", 1.5f, 1.5f},
      {"bitnot", 1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    const std::string code =
        std::string("push.f 1.5 | stp.f @f@GLOBAL | load.f @f@GLOBAL ") + c.modifiers;
    const Probed p = run_probe(g, code);
    EXPECT_EQ(p.type, kTypeFloat) << code;
    EXPECT_FLOAT_EQ(p.f, c.pushed) << code;
    EXPECT_FLOAT_EQ(g.global_float("@f@GLOBAL"), c.after) << code;
  }
  // An integer variable read as a float is no type mismatch.
  ScriptGame g;
  // load.f of an integer variable converts 5 to 5.0 before negating it.
  const Probed p = run_probe(g, "push.i 5 | stp.i @v@GLOBAL | load.f @v@GLOBAL neg");
  EXPECT_EQ(p.type, kTypeFloat);
  EXPECT_FLOAT_EQ(p.f, -5.0f);
}

// Compound assignments: each row runs in the kept form (the result is probed) and in the removed
// form (a marker below it must be what is left).
struct AssignCase {
  // op is the kept mnemonic; initial and value are source text; after is the variable's final
  // value; result is the expression's value.
  const char* op;
  const char* initial;
  const char* value;
  int32_t after;
  int32_t result;
};

// Division by zero in a compound assignment gives x * 10000 as well. For st.mod.i by 0, the
// variable keeps 7 while the expression is 0.
constexpr AssignCase kIntAssignments[] = {
    {"st.i", "3", "9", 9, 9},
    {"st.mul.i", "7", "3", 21, 21},
    {"st.div.i", "7", "2", 3, 3},
    {"st.div.i", "7", "0", 70000, 70000},
    {"st.div.i", "-2147483648", "-1", INT_MIN, INT_MIN},
    {"st.mod.i", "7", "3", 1, 1},
    {"st.mod.i", "7", "0", 7, 0},  // the variable stays, the expression is 0
    {"st.mod.i", "-2147483648", "-1", 0, 0},
    {"st.add.i", "2147483647", "1", INT_MIN, INT_MIN},
    {"st.sub.i", "7", "10", -3, -3},
    {"st.shl.i", "1", "33", 2, 2},
    {"st.shr.i", "-8", "33", -4, -4},
    {"st.bitand.i", "12", "10", 8, 8},
    {"st.xor.i", "12", "10", 6, 6},
    {"st.bitor.i", "12", "10", 14, 14},
};

TEST(ScriptInstrAssignTest, CompoundIntegerAssignments) {
  for (const AssignCase& c : kIntAssignments) {
    for (const bool kept : {true, false}) {
      ScriptGame g;
      // Turns "st.mul.i" into "stp.mul.i" by skipping "st".
      const std::string op = kept ? c.op : "stp" + std::string(c.op + 2);
      // In the stp form, a marker 1234 is pushed first. If the store pops its result, the probe
      // sees 1234 with nothing below it.
      const std::string code = std::string(kept ? "" : "push.i 1234 | ") + "push.i " + c.initial +
                               " | stp.i @v@GLOBAL | push.i " + c.value + " | " + op + " @v@GLOBAL";
      const Probed p = run_probe(g, code);
      EXPECT_EQ(p.i, kept ? c.result : 1234) << code;
      EXPECT_EQ(p.type, kTypeInt) << code;
      EXPECT_EQ(p.below, 0) << code;
      EXPECT_EQ(g.global_int("@v@GLOBAL"), c.after) << code;
    }
  }
}

TEST(ScriptInstrAssignTest, CompoundFloatAssignments) {
  struct Case {
    const char* op;
    const char* initial;
    const char* value;
    float after;
  };
  const Case cases[] = {
      {"st.f", "1", "2.5", 2.5f},         {"st.mul.f", "1.5", "2", 3.0f},
      {"st.div.f", "3", "2", 1.5f},       {"st.div.f", "7", "0", 700000.0f},
      {"st.add.f", "1.5", "2.25", 3.75f}, {"st.sub.f", "1", "0.25", 0.75f},
  };
  for (const Case& c : cases) {
    for (const bool kept : {true, false}) {
      ScriptGame g;
      const std::string op = kept ? c.op : "stp" + std::string(c.op + 2);
      // Same construction as the integer table; a float division by zero gives 7 / 0.00001 =
      // 700000.
      const std::string code = std::string(kept ? "" : "push.i 1234 | ") + "push.f " + c.initial +
                               " | stp.f @v@GLOBAL | push.f " + c.value + " | " + op + " @v@GLOBAL";
      const Probed p = run_probe(g, code);
      if (kept) {
        EXPECT_EQ(p.type, kTypeFloat) << code;
        EXPECT_FLOAT_EQ(p.f, c.after) << code;
      } else {
        EXPECT_EQ(p.i, 1234) << code;
      }
      EXPECT_EQ(p.below, 0) << code;
      EXPECT_FLOAT_EQ(g.global_float("@v@GLOBAL"), c.after) << code;
    }
  }
}

TEST(ScriptInstrAssignTest, StoresConvertNumbersAndCompoundResultsKeepTheValuesType) {
  ScriptGame g;
  // st.f converts the integer 7 to 7.0 in the variable, and the value left is a float.
  Probed p = run_probe(g, "push.i 7 | st.f @f@GLOBAL");
  EXPECT_EQ(p.type, kTypeFloat);
  EXPECT_FLOAT_EQ(g.global_float("@f@GLOBAL"), 7.0f);

  // An integer value multiplied into a float variable: the variable becomes 3.0, and the value
  // on the stack, still marked integer, receives the result's bits.
  ScriptGame h;
  // The multiply is done in float: 1.5 * 2 = 3.0.
  p = run_probe(h, "push.f 1.5 | stp.f @v@GLOBAL | push.i 2 | st.mul.f @v@GLOBAL");
  EXPECT_FLOAT_EQ(h.global_float("@v@GLOBAL"), 3.0f);
  EXPECT_EQ(p.type, kTypeInt);
  EXPECT_EQ(p.i, std::bit_cast<int32_t>(3.0f));

  // A compound assignment to a variable that does not exist yet starts from 0.
  ScriptGame k;
  // 0 - 5 = -5 lands in the new variable and on the stack.
  p = run_probe(k, "push.i 5 | st.sub.i @fresh@GLOBAL");
  EXPECT_EQ(p.i, -5);
  EXPECT_EQ(k.global_int("@fresh@GLOBAL"), -5);
}

TEST(ScriptInstrAssignTest, ConcatenationAssignmentMakesANewString) {
  for (const bool kept : {true, false}) {
    ScriptGame g;
    const std::string code =
        std::string(kept ? "" : "push.i 1234 | ") +
        R"(push.s "ab" | stp.s @s@GLOBAL | load.s @s@GLOBAL | stp.s @alias@GLOBAL | )" +
        R"(push.s "cd" | )" + (kept ? "st.add.s" : "stp.add.s") + " @s@GLOBAL";
    const Probed p = run_probe(g, code);
    if (kept) {
      EXPECT_EQ(p.type, kTypeString);
      EXPECT_EQ(p.text, "abcd");
      EXPECT_EQ(p.size, 5);
      // The value left on the stack is the same object as the variable's new string.
      EXPECT_EQ(p.object, g.global("@s@GLOBAL")->s);  // the very string the variable holds
    } else {
      EXPECT_EQ(p.i, 1234);
    }
    EXPECT_EQ(p.below, 0);
    EXPECT_EQ(g.global_text("@s@GLOBAL"), "abcd");
    // refs are read after the run has ended, so only the variable holds the new string.
    EXPECT_EQ(g.global("@s@GLOBAL")->s->refs, 1);
    // The old text is untouched for whoever else holds it.
    EXPECT_EQ(g.global_text("@alias@GLOBAL"), "ab");
    EXPECT_EQ(g.global("@alias@GLOBAL")->s->refs, 1);
  }
  ScriptGame g;
  // Appending to an undefined string variable gives just the appended text.
  run_probe(g, R"(push.s "x" | st.add.s @new@GLOBAL)");
  EXPECT_EQ(g.global_text("@new@GLOBAL"), "x");
}

// Element assignments on a[1] of a 4-element array.
TEST(ScriptInstrElementTest, CompoundIntegerElementAssignments) {
  // Same shape as the variable table. Element division by zero also gives 70000, but a remainder
  // by 0 sets the element to 0.
  const AssignCase cases[] = {
      {"est.i", "3", "9", 9, 9},
      {"est.mul.i", "7", "3", 21, 21},
      {"est.div.i", "7", "0", 70000, 70000},
      {"est.div.i", "-2147483648", "-1", INT_MIN, INT_MIN},
      {"est.mod.i", "7", "3", 1, 1},
      {"est.mod.i", "7", "0", 0, 0},  // unlike a variable, the element becomes 0
      {"est.add.i", "2147483647", "1", INT_MIN, INT_MIN},
      {"est.sub.i", "7", "10", -3, -3},
      {"est.shl.i", "1", "33", 2, 2},
      {"est.shr.i", "-8", "33", -4, -4},
      {"est.bitand.i", "12", "10", 8, 8},
      {"est.xor.i", "12", "10", 6, 6},
      {"est.bitor.i", "12", "10", 14, 14},
  };
  for (const AssignCase& c : cases) {
    for (const bool kept : {true, false}) {
      ScriptGame g;
      // Turns "est.mul.i" into "estp.mul.i" by skipping "est".
      const std::string op = kept ? c.op : "estp" + std::string(c.op + 3);
      // a[1] is set to the initial value first. Each store then pushes the value and then the
      // index 1.
      const std::string code = std::string(kept ? "" : "push.i 1234 | ") +
                               "push.i 4 | sys int_array_create 1 | stp.ia @a@GLOBAL | push.i " +
                               c.initial + " | push.i 1 | estp.i @a@GLOBAL | push.i " + c.value +
                               " | push.i 1 | " + op + " @a@GLOBAL";
      const Probed p = run_probe(g, code);
      EXPECT_EQ(p.i, kept ? c.result : 1234) << code;
      EXPECT_EQ(p.below, 0) << code;
      ASSERT_NE(g.global("@a@GLOBAL"), nullptr);
      EXPECT_EQ(test::int_at(g.global("@a@GLOBAL")->a, 1), c.after) << code;
    }
  }
}

TEST(ScriptInstrElementTest, CompoundFloatElementAssignments) {
  struct Case {
    const char* op;
    const char* initial;
    const char* value;
    float after;
  };
  const Case cases[] = {
      {"est.f", "1", "2.5", 2.5f},
      {"est.mul.f", "1.5", "2", 3.0f},
      {"est.div.f", "3", "2", 1.5f},
      {"est.div.f", "7", "0", 70000.0f},  // x 10000.0 for elements, not / 0.00001
      {"est.add.f", "1.5", "2.25", 3.75f},
      {"est.sub.f", "1", "0.25", 0.75f},
  };
  for (const Case& c : cases) {
    for (const bool kept : {true, false}) {
      ScriptGame g;
      const std::string op = kept ? c.op : "estp" + std::string(c.op + 3);
      const std::string code = std::string(kept ? "" : "push.i 1234 | ") +
                               "push.i 4 | sys fixed_array_create 1 | stp.fa @a@GLOBAL | push.f " +
                               c.initial + " | push.i 1 | estp.f @a@GLOBAL | push.f " + c.value +
                               " | push.i 1 | " + op + " @a@GLOBAL";
      const Probed p = run_probe(g, code);
      if (kept) {
        EXPECT_EQ(p.type, kTypeFloat) << code;
        EXPECT_FLOAT_EQ(p.f, c.after) << code;
      } else {
        EXPECT_EQ(p.i, 1234) << code;
      }
      EXPECT_EQ(p.below, 0) << code;
      ASSERT_NE(g.global("@a@GLOBAL"), nullptr);
      EXPECT_FLOAT_EQ(test::float_at(g.global("@a@GLOBAL")->a, 1), c.after) << code;
    }
  }
}

TEST(ScriptInstrElementTest, ElementStoresTakeTheValuesBitsUnconverted) {
  ScriptGame g;
  // Stores 1.0f into the integer array and the integer 1 into the float array, both at index 0.
  // The final push.i 0 only gives the probe a value.
  run_probe(g,
            "push.i 2 | sys int_array_create 1 | stp.ia @a@GLOBAL | "
            "push.i 2 | sys fixed_array_create 1 | stp.fa @f@GLOBAL | "
            "push.f 1 | push.i 0 | estp.i @a@GLOBAL | push.i 1 | push.i 0 | estp.f @f@GLOBAL | "
            "push.i 0");
  // The integer element holds 1.0f's IEEE-754 bit pattern unchanged.
  EXPECT_EQ(test::int_at(g.global("@a@GLOBAL")->a, 0), 0x3F800000);
  // The float element holds the integer's bits, which read as the smallest positive denormal.
  EXPECT_EQ(std::bit_cast<uint32_t>(test::float_at(g.global("@f@GLOBAL")->a, 0)), 1u);
}

TEST(ScriptInstrElementTest, StringElementsHoldTheirOwnReferences) {
  for (const bool kept : {true, false}) {
    ScriptGame g;
    // s is stored into a[2], and then s is extended to "ab!", which must not reach a[2]. After
    // that, "cd" is appended to a[2] itself.
    const std::string code =
        std::string(kept ? "" : "push.i 1234 | ") +
        R"(push.i 3 | sys string_array_create 1 | stp.sa @a@GLOBAL | )"
        R"(push.s "ab" | stp.s @s@GLOBAL | load.s @s@GLOBAL | push.i 2 | estp.s @a@GLOBAL | )"
        R"(push.s "!" | stp.add.s @s@GLOBAL | push.s "cd" | push.i 2 | )" +
        (kept ? "est.add.s" : "estp.add.s") + " @a@GLOBAL";
    const Probed p = run_probe(g, code);
    const ScriptArray* a = g.global("@a@GLOBAL")->a;
    if (kept) {
      EXPECT_EQ(p.text, "abcd");
      EXPECT_EQ(p.size, 5);
      // The kept form leaves a[2]'s new string itself on the stack.
      EXPECT_EQ(p.object, test::string_at(a, 2));
    } else {
      EXPECT_EQ(p.i, 1234);
    }
    EXPECT_EQ(p.below, 0);
    EXPECT_EQ(std::string(test::string_at(a, 2)->view()), "abcd");
    EXPECT_EQ(test::string_at(a, 2)->refs, 1);
    EXPECT_EQ(g.global_text("@s@GLOBAL"), "ab!");
    // A fresh string array gives each element its own empty string, so its size of 1 is just the
    // zero byte.
    EXPECT_EQ(test::string_at(a, 0)->size, 1);
    EXPECT_NE(test::string_at(a, 0),
              test::string_at(a, 1));  // every element has a string of its own
  }
}

TEST(ScriptInstrElementTest, ThreeIndicesMapTopFirstAndWrapIntoTheExtents) {
  struct Case {
    const char* indices;  // pushed in this order, so the last one is the first index
    uint32_t element;
  };
  // The extents are pushed as 2, 3, 4. The index pushed first runs over 2 with stride 12, the
  // middle index over 3 with stride 4, and the last-pushed index over 4 with stride 1. So "1 2 1"
  // is 12 + 8 + 1 = 21. Indices wrap like a floored remainder: "-3 -1 5" becomes 1, 2, 1, giving
  // 21 again, and INT_MIN wraps to 0.
  const Case cases[] = {
      {"1 2 1", 21},          {"0 0 -1", 3}, {"0 0 4", 0},  {"-3 -1 5", 21},
      {"0 0 -2147483648", 0}, {"1 2 3", 23}, {"1 0 0", 12},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    std::string push;
    std::string text(c.indices);
    // Splits the space-separated list into one push.i per index.
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      push += " | push.i " + text.substr(at, end - at);
      at = end + 1;
    }
    const std::string code =
        "push.i 2 | push.i 3 | push.i 4 | sys int_array_create 3 | stp.ia @a@GLOBAL | "
        "push.i 77" +
        push + " | estp.i @a@GLOBAL idx=3" + push + " | load.elem.i @a@GLOBAL idx=3";
    const Probed p = run_probe(g, code);
    EXPECT_EQ(p.i, 77) << c.indices;
    EXPECT_EQ(p.below, 0) << c.indices;
    const ScriptArray* a = g.global("@a@GLOBAL")->a;
    ASSERT_EQ(a->count, 24u);
    // Every other element must still be 0, which shows that the store landed on exactly one
    // element.
    for (uint32_t k = 0; k < a->count; ++k) {
      EXPECT_EQ(test::int_at(a, k), k == c.element ? 77 : 0) << c.indices << " element " << k;
    }
  }
}

}  // namespace
}  // namespace vostel
