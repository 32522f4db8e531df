// Variables as scripts see them: four scopes, creation on first use, position caches in the
// bytecode, locals and arguments on the stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/name_hash.h"
#include "script/report.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;
using ::testing::HasSubstr;

// The same hash 0x1234 is stored as 1, 2, 3 and 4 in the persistent, global, thread and local
// scopes. Each load with postinc pushes the old value and adds one in place, so the probes see 1
// to 4 and the scopes then hold 2 to 5. The one local lies under each probed value. The thread and
// local values are copied into globals to be checked after the run.
TEST(ScriptVarScopeTest, EachScopeKeepsItsOwnVariableOfTheSameHash) {
  ScriptGame g;
  const auto seen =
      test::run_probed(g, test::entry_module("locals int | "
                                             "push.i 1 | stp.i 0x1234 persistent | "
                                             "push.i 2 | stp.i 0x1234 global | "
                                             "push.i 3 | stp.i 0x1234 thread | "
                                             "push.i 4 | stp.i 0x1234 local slot=0 | "
                                             "load.i 0x1234 persistent postinc | sysp probe 1 | "
                                             "load.i 0x1234 global postinc | sysp probe 1 | "
                                             "load.i 0x1234 thread postinc | sysp probe 1 | "
                                             "load.i 0x1234 local postinc | sysp probe 1 | "
                                             "load.i 0x1234 thread | stp.i @thread_copy@GLOBAL | "
                                             "load.i 0x1234 local | stp.i @local_copy@GLOBAL"));
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].i, i + 1) << i;
    EXPECT_EQ(seen[i].below, 1) << i;  // the local
  }
  const ScriptValue* p = g.engine.interp.persistent.find(0x1234, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->i, 2);
  EXPECT_EQ(p->scope, kScopePersistent);
  const ScriptValue* q = g.engine.interp.globals.find(0x1234, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->i, 3);
  EXPECT_EQ(q->scope, kScopeGlobal);
  EXPECT_EQ(g.global_int("@thread_copy@GLOBAL"), 4);
  EXPECT_EQ(g.global_int("@local_copy@GLOBAL"), 5);
}

// Each load of a missing name creates the variable with its type's default and pushes it: int 0,
// float 0, a string of size 1, and arrays of one element. "#sa@GLOBAL" lands in the persistent
// table and "%fa" in the thread table.
TEST(ScriptVarScopeTest, ReadingAVariableThatDoesNotExistCreatesItWithTheDefault) {
  ScriptGame g;
  const auto seen = test::run_probed(g, test::entry_module("load.i @i@GLOBAL | sysp probe 1 | "
                                                           "load.f @f@GLOBAL | sysp probe 1 | "
                                                           "load.s @s@GLOBAL | sysp probe 1 | "
                                                           "load.ia @ia@GLOBAL | sysp probe 1 | "
                                                           "load.sa #sa@GLOBAL | sysp probe 1 | "
                                                           "load.fa %fa | sysp probe 1 | "
                                                           "push.i 5 | load.elem.i @e@GLOBAL | "
                                                           "sysp probe 1 | push.i 4 | push.i 3 | "
                                                           "estp.i @w@GLOBAL"));
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].type, kTypeInt);
  EXPECT_EQ(seen[0].i, 0);
  EXPECT_EQ(seen[1].type, kTypeFloat);
  EXPECT_EQ(seen[1].f, 0.0f);
  EXPECT_EQ(seen[2].type, kTypeString);
  EXPECT_EQ(seen[2].size, 1);
  EXPECT_EQ(seen[3].type, kTypeIntArray);
  EXPECT_EQ(seen[4].type, kTypeStringArray);
  EXPECT_EQ(seen[5].type, kTypeFloatArray);
  // They exist from then on, and what was pushed was their own object.
  EXPECT_EQ(g.global_int("@i@GLOBAL"), 0);
  EXPECT_EQ(g.global_float("@f@GLOBAL"), 0.0f);
  // The pushed string and array are the very objects the variables now hold.
  EXPECT_EQ(g.global("@s@GLOBAL")->s, seen[2].object);
  const ScriptArray* ia = g.global("@ia@GLOBAL")->a;
  EXPECT_EQ(ia, seen[3].object);
  EXPECT_EQ(ia->count, 1u);
  EXPECT_EQ(test::int_at(ia, 0), 0);
  EXPECT_EQ(ia->refs, 1);
  const ScriptValue* sa = g.persistent("#sa@GLOBAL");
  ASSERT_NE(sa, nullptr);
  ASSERT_EQ(sa->type, kTypeStringArray);
  EXPECT_EQ(test::string_at(sa->a, 0)->size, 1);
  // Element instructions make a one-element array, which every index then names.
  EXPECT_EQ(seen[6].i, 0);
  EXPECT_EQ(seen[6].below, 0);
  EXPECT_EQ(g.global("@e@GLOBAL")->type, kTypeIntArray);
  // estp.i with value 4 and index 3 creates @w as a one-element array and stores the 4 in element
  // 0.
  EXPECT_EQ(g.global("@w@GLOBAL")->a->count, 1u);
  EXPECT_EQ(test::int_at(g.global("@w@GLOBAL")->a, 0), 4);
}

// Every instruction's 16-bit position cache that follows the flags and hash of a variable.
std::vector<int16_t> caches_of(ScriptGame& g, uint16_t flags, std::string_view name) {
  // The scan looks for the two little-endian flag bytes followed by the four little-endian hash
  // bytes, and reads the 16-bit operand right after them. It starts at offset 2 and stops once the
  // two operand bytes would no longer fit in the body. A module that is not found gives an empty
  // list.
  const ScriptModule* m = module_find(g.engine, "START.MJO");
  std::vector<int16_t> out;
  if (!m) return out;
  const uint32_t hash = name_hash(name);
  uint8_t pattern[6] = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)};
  for (int i = 0; i < 4; ++i) pattern[2 + i] = static_cast<uint8_t>(hash >> (8 * i));
  const uint8_t* body = m->body->begin();
  for (uint32_t at = 2; at + 8 <= m->body->size; ++at) {
    if (std::equal(pattern, pattern + 6, body + at)) out.push_back(load_i16(body + at + 6));
  }
  return out;
}

// The grow loop stores k under a name one "x" longer each time, from 300 down to 1: "@gx" gets
// 300, "@gxx" 299 and "@gxxx" 298. With @first and @last that makes 302 globals, @first at
// position 0 and @last at 301. The twice loop runs its four loads two times, so the probes read 5,
// 5, 9, 9 and then the same again.
TEST(ScriptVarScopeTest, PositionCachesAreIndependentAndSurviveTheTablesGrowth) {
  ScriptGame g;
  // 300 globals made by name (@gx, @gxx, ...) between the first variable and the last; caches
  // start wrong, one of them at a valid position that holds another variable.
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  push.i 5
  stp.i @first@GLOBAL slot=-3
  push.s "@g"
  stp.s %name
  push.i 300
  stp.i %k slot=0
grow:
  push.s "x"
  stp.add.s %name
  load.i %k
  load.s %name
  sysp set_variable 2
  load.i %k predec
  jt grow
  push.i 9
  stp.i @last@GLOBAL slot=7
  push.i 2
  stp.i %k slot=1
twice:
  load.i @first@GLOBAL slot=1
  sysp probe 1
  load.i @first@GLOBAL slot=300
  sysp probe 1
  load.i @last@GLOBAL slot=0x7FFF
  sysp probe 1
  load.i @last@GLOBAL
  sysp probe 1
  load.i %k predec slot=1
  jt twice
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(g.engine.interp.globals.entries.size(), 302u);
  ASSERT_EQ(seen.size(), 8u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].i, i % 4 < 2 ? 5 : 9) << i;
  EXPECT_EQ(g.global_int("@gxxx@GLOBAL"), 298);
  // Each instruction learnt the position where it found its variable.
  EXPECT_THAT(caches_of(g, 0x0020, "@first@GLOBAL"), ::testing::ElementsAre(0, 0, 0));
  // Whether a cache started at another variable's position, out of range or unwritten, each of the
  // three now holds 301.
  EXPECT_THAT(caches_of(g, 0x0020, "@last@GLOBAL"), ::testing::ElementsAre(301, 301, 301));
  // For thread variables the operand is no cache and stays as written.
  EXPECT_THAT(caches_of(g, 0x0040, "%k"), ::testing::ElementsAre(0, 0, 1));
  EXPECT_THAT(caches_of(g, 0x0042, "%k"), ::testing::ElementsAre(0, 1));  // predec
}

// Main pushes "second", then 1, and calls $f with two arguments. Inside $f the six locals get
// their types' defaults, and negative slots reach below the base. Slot -1 reads 2, as many as the
// call passed; -2 is the last pushed argument and -3 the first. Each probe sees the six locals
// under it.
TEST(ScriptVarScopeTest, LocalsGetTheirTypesDefaultsAndArgumentsLieBelowTheBase) {
  ScriptGame g;
  const auto seen = test::run_probed(g, R"(
.entry main
main:
  push.s "second"
  push.i 1
  callp $f@GLOBAL 2
  ret
.function $f@GLOBAL
  locals int float str int[] float[] str[]
  load.i _0 slot=0
  sysp probe 1
  load.f _1 slot=1
  sysp probe 1
  load.s _2 slot=2
  sysp probe 1
  load.ia _3 slot=3
  sysp probe 1
  load.fa _4 slot=4
  sysp probe 1
  load.sa _5 slot=5
  sysp probe 1
  load.i _n slot=-1
  sysp probe 1
  load.i _a slot=-2 preinc
  sysp probe 1
  load.i _a slot=-2
  sysp probe 1
  load.s _b slot=-3
  sysp probe 1
  ret
)");
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 10u);
  const uint8_t types[] = {kTypeInt,        kTypeFloat,       kTypeString, kTypeIntArray,
                           kTypeFloatArray, kTypeStringArray, kTypeInt,    kTypeInt,
                           kTypeInt,        kTypeString};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].type, types[i]) << i;
    EXPECT_EQ(seen[i].below, 6) << i;
  }
  EXPECT_EQ(seen[0].i, 0);
  EXPECT_EQ(seen[2].size, 1);
  EXPECT_EQ(seen[6].i, 2);
  // preinc raised the argument from 1 to 2 in its own slot, and the plain read that follows sees
  // the 2 as well.
  EXPECT_EQ(seen[7].i, 2);
  EXPECT_EQ(seen[8].i, 2);  // an argument is a variable like any local
  EXPECT_EQ(seen[9].text, "second");
}

TEST(ScriptVarScopeTest, TheStackGrowsWhileLocalsKeepTheirPlaces) {
  // The stack holds 256 values at first: each local is read just when the stack is full, so
  // the push that copies it moves the stack it is read from.
  ScriptGame g;
  // The two locals plus 253 pushed values make 255, so the push of _x after preinc is the 256th.
  // The probe pops it, and 256 more pushes bring the count to 511 before _s is read. The sum
  // loop's 508 add.i fold the 509 pushed numbers into one, on top of the two locals.
  const auto seen = test::run_probed(
      g, test::entry_module("locals int str | push.i 7 | stp.i _x slot=0 | "
                            R"(push.s "keep" | stp.s _s slot=1 | )"
                            "push.i 253 | stp.i %k | f1: | load.i %k | load.i %k predec | jt f1 | "
                            "load.i _x slot=0 preinc | sysp probe 1 | "
                            "push.i 256 | stp.i %k | f2: | load.i %k | load.i %k predec | jt f2 | "
                            "load.s _s slot=1 | sysp probe 1 | "
                            "push.i 508 | stp.i %k | sum: | add.i | load.i %k predec | jt sum | "
                            "sysp probe 1"));
  EXPECT_EQ(g.box_texts(), "");
  ASSERT_EQ(seen.size(), 3u);
  // 7 after preinc, with 255 values beneath: the two locals and the 253 loop values.
  EXPECT_EQ(seen[0].i, 8);
  EXPECT_EQ(seen[0].below, 255);
  EXPECT_EQ(seen[1].text, "keep");
  EXPECT_EQ(seen[1].below, 511);
  // 1 + ... + 253 is 32131 and 1 + ... + 256 is 32896, so the sum is 65027.
  EXPECT_EQ(seen[2].i, 253 * 254 / 2 + 256 * 257 / 2);
  EXPECT_EQ(seen[2].below, 2);
}

// Each case loads or stores with a type other than the variable's. A box reports the mismatch, and
// the variable's value is pushed as found, so pushed_type is the stored type. For element stores
// the probe sees what the store leaves: est.i keeps its 9, while estp.i pops its value and the
// probe sees the 7 pushed before it. An element read from a float array pushes an int.
TEST(ScriptVarScopeTest, ATypeMismatchIsReportedAndTheValueUsedAsFound) {
  struct Case {
    const char* setup;
    const char* load;
    uint8_t pushed_type;
  };
  const Case cases[] = {
      {R"(push.s "abc" | stp.s @v@GLOBAL)", "load.i @v@GLOBAL", kTypeString},
      {"push.f 2.5 | stp.f @v@GLOBAL", "load.i @v@GLOBAL postinc", kTypeFloat},
      {R"(push.s "abc" | stp.s @v@GLOBAL)", "load.f @v@GLOBAL", kTypeString},
      {"push.i 1 | sys int_array_create 1 | stp.ia @v@GLOBAL", "load.fa @v@GLOBAL", kTypeIntArray},
      {"push.i 3 | stp.i @v@GLOBAL", "load.s @v@GLOBAL", kTypeInt},
      {"push.i 3 | stp.i @v@GLOBAL", "push.i 0 | load.elem.i @v@GLOBAL", kTypeInt},
      // Element stores into what is no array: the kept form leaves its value, the other none.
      {"push.i 3 | stp.i @v@GLOBAL", "push.i 9 | push.i 0 | est.i @v@GLOBAL", kTypeInt},
      {R"(push.s "x" | stp.s @v@GLOBAL)", "push.i 7 | push.i 9 | push.i 0 | estp.i @v@GLOBAL",
       kTypeInt},
      {"push.i 1 | sys fixed_array_create 1 | stp.fa @v@GLOBAL", "push.i 0 | load.elem.i @v@GLOBAL",
       kTypeInt},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    const auto seen = test::run_probed(
        g, test::entry_module(std::string(c.setup) + " | " + c.load + " | sysp probe 1"));
    EXPECT_THAT(g.box_texts(),
                HasSubstr("発見した変数のタイプが違うエラー\nスタックに積まれて居ないのに参照"
                          "したんではないか？"))
        << c.load;
    // The mismatch leaves exactly one value, with nothing under it.
    ASSERT_EQ(seen.size(), 1u) << c.load;
    EXPECT_EQ(seen[0].type, c.pushed_type) << c.load;
    EXPECT_EQ(seen[0].below, 0) << c.load;
  }
}

}  // namespace
}  // namespace vostel
