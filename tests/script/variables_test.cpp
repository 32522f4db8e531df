// Variables as scripts see them: four scopes, creation on first use, position caches in the
// bytecode, locals and arguments on the stack, the by-name built-ins and array creation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/name_hash.h"
#include "script/report.h"
#include "script/value_probe.h"
#include "support/test_host.h"

namespace vostel {
namespace {

using test::Probed;
using test::ScriptGame;
using ::testing::HasSubstr;

const ScriptValue* persistent(ScriptGame& g, std::string_view name) {
  return g.engine.interp.persistent.find(name_hash(name), nullptr);
}

TEST(VarScopeTest, EachScopeKeepsItsOwnVariableOfTheSameHash) {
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

TEST(VarScopeTest, ReadingAVariableThatDoesNotExistCreatesItWithTheDefault) {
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
  EXPECT_EQ(g.global("@s@GLOBAL")->s, seen[2].object);
  const ScriptArray* ia = g.global("@ia@GLOBAL")->a;
  EXPECT_EQ(ia, seen[3].object);
  EXPECT_EQ(ia->count, 1u);
  EXPECT_EQ(test::int_at(ia, 0), 0);
  EXPECT_EQ(ia->refs, 1);
  const ScriptValue* sa = persistent(g, "#sa@GLOBAL");
  ASSERT_NE(sa, nullptr);
  ASSERT_EQ(sa->type, kTypeStringArray);
  EXPECT_EQ(test::string_at(sa->a, 0)->size, 1);
  // Element instructions make a one-element array, which every index then names.
  EXPECT_EQ(seen[6].i, 0);
  EXPECT_EQ(seen[6].below, 0);
  EXPECT_EQ(g.global("@e@GLOBAL")->type, kTypeIntArray);
  EXPECT_EQ(g.global("@w@GLOBAL")->a->count, 1u);
  EXPECT_EQ(test::int_at(g.global("@w@GLOBAL")->a, 0), 4);
}

// Every instruction's 16-bit position cache that follows the flags and hash of a variable.
std::vector<int16_t> caches_of(ScriptGame& g, uint16_t flags, std::string_view name) {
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

TEST(VarScopeTest, PositionCachesAreIndependentAndSurviveTheTablesGrowth) {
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
  EXPECT_THAT(caches_of(g, 0x0020, "@last@GLOBAL"), ::testing::ElementsAre(301, 301, 301));
  // For thread variables the operand is no cache and stays as written.
  EXPECT_THAT(caches_of(g, 0x0040, "%k"), ::testing::ElementsAre(0, 0, 1));
  EXPECT_THAT(caches_of(g, 0x0042, "%k"), ::testing::ElementsAre(0, 1));  // predec
}

TEST(VarScopeTest, LocalsGetTheirTypesDefaultsAndArgumentsLieBelowTheBase) {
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
  EXPECT_EQ(seen[7].i, 2);
  EXPECT_EQ(seen[8].i, 2);  // an argument is a variable like any local
  EXPECT_EQ(seen[9].text, "second");
}

TEST(VarScopeTest, TheStackGrowsWhileLocalsKeepTheirPlaces) {
  // The stack holds 256 values at first: each local is read just when the stack is full, so
  // the push that copies it moves the stack it is read from.
  ScriptGame g;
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
  EXPECT_EQ(seen[0].i, 8);
  EXPECT_EQ(seen[0].below, 255);
  EXPECT_EQ(seen[1].text, "keep");
  EXPECT_EQ(seen[1].below, 511);
  EXPECT_EQ(seen[2].i, 253 * 254 / 2 + 256 * 257 / 2);
  EXPECT_EQ(seen[2].below, 2);
}

TEST(VarScopeTest, ATypeMismatchIsReportedAndTheValueUsedAsFound) {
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
    ASSERT_EQ(seen.size(), 1u) << c.load;
    EXPECT_EQ(seen[0].type, c.pushed_type) << c.load;
    EXPECT_EQ(seen[0].below, 0) << c.load;
  }
}

TEST(VarByNameTest, GetVariableCompletesTheNameAndSearchesEveryTable) {
  struct Case {
    const char* name;
    int32_t value;
    const char* report;  // the completed name in the report, or nothing when found
  };
  const Case cases[] = {
      {"@flag", 5, nullptr},
      {"@flag@GLOBAL", 5, nullptr},
      {"@flag@CONFIG", 6, nullptr},
      {"#seen", 3, nullptr},
      {"%t", 4, nullptr},
      {"flag", 0, "flag@GLOBAL"},
      {"@FLAG", 0, "@FLAG@GLOBAL"},  // hashed as written
      {"@only@CONFIG", 0, "@only@CONFIG"},
      {"　", 0, "　@GLOBAL"},  // U+3000 is 81 40 in CP932: its 40 is no "@"
      {"@x　", 7, nullptr},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    const auto seen = test::run_probed(
        g, test::entry_module(std::string("push.i 5 | stp.i @flag@GLOBAL | "
                                          "push.i 6 | stp.i @flag@CONFIG | "
                                          "push.i 3 | stp.i #seen@GLOBAL | "
                                          "push.i 4 | stp.i %t@GLOBAL | "
                                          "push.i 7 | stp.i @x　@GLOBAL | push.s \"") +
                              c.name + "\" | sys get_variable 1 | sysp probe 1"));
    if (c.report) {
      EXPECT_THAT(g.box_texts(),
                  HasSubstr(std::string("get_variable : 変数[ ") + c.report + " ]は存在しません"))
          << c.name;
    } else {
      EXPECT_EQ(g.box_texts(), "") << c.name;
    }
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].type, kTypeInt) << c.name;
    EXPECT_EQ(seen[0].i, c.value) << c.name;
    EXPECT_EQ(seen[0].below, 0) << c.name;
  }
}

TEST(VarByNameTest, SetVariableChoosesTheScopeByTheFirstCharacter) {
  struct Case {
    const char* name;
    const char* report;
  };
  const Case cases[] = {
      {"@flag", nullptr},
      {"@flag@CONFIG", nullptr},
      {"#seen", nullptr},
      {"%t", nullptr},
      {"@x　", nullptr},
      {"@s", nullptr},  // held a string
      {"@a", nullptr},  // held an array
      {"_x", "set_variable : [ _x@GLOBAL ]ローカル変数は設定できません"},
      {"x", "set_variable : [ x@GLOBAL ]変数名が間違っています"},
      {"", nullptr},  // completed to "@GLOBAL", itself a global's name
  };
  for (const Case& c : cases) {
    ScriptGame g;
    const auto seen = test::run_probed(
        g, test::entry_module(std::string(R"(push.s "text" | stp.s @s@GLOBAL | )"
                                          "push.i 2 | sys int_array_create 1 | stp.ia @a@GLOBAL | "
                                          "push.i 77 | push.s \"") +
                              c.name +
                              "\" | sys set_variable 2 | sysp probe 1 | "
                              "load.i %t@GLOBAL | stp.i @thread_copy@GLOBAL"));
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].i, 0) << c.name;
    EXPECT_EQ(seen[0].below, 0) << c.name;
    const std::string name = c.name;
    if (c.report) {
      EXPECT_THAT(g.box_texts(), HasSubstr(c.report)) << c.name;
      // Nothing was set: only the module's own globals exist.
      EXPECT_EQ(g.engine.interp.globals.entries.size(), 3u) << c.name;
      EXPECT_TRUE(g.engine.interp.persistent.entries.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(g.box_texts(), "") << c.name;
    const std::string full = name.find('@', 1) == std::string::npos ? name + "@GLOBAL" : name;
    if (name[0] == '#') {
      const ScriptValue* v = persistent(g, full);
      ASSERT_NE(v, nullptr) << c.name;
      EXPECT_EQ(v->i, 77);
    } else if (name[0] == '%') {
      EXPECT_EQ(g.global_int("@thread_copy@GLOBAL"), 77);
    } else {
      EXPECT_EQ(g.global_int(full), 77) << c.name;
    }
  }
}

TEST(VarArrayTest, CreationTakesUpToThreeExtentsOfAtLeastOne) {
  struct Case {
    const char* code;
    uint8_t type;
    int32_t e1, e2, e3;
    bool report;
  };
  const Case cases[] = {
      {"push.i 2 | push.i 3 | push.i 4 | sys int_array_create 3", kTypeIntArray, 4, 3, 2, false},
      {"push.i 5 | sys int_array_create 1", kTypeIntArray, 5, 1, 1, false},
      {"push.i 3 | push.i 2 | sys fixed_array_create 2", kTypeFloatArray, 2, 3, 1, false},
      {"push.i 2 | push.i 1 | push.i 3 | sys string_array_create 3", kTypeStringArray, 3, 1, 2,
       false},
      {"push.i 0 | sys int_array_create 1", kTypeIntArray, 1, 1, 1, true},
      {"push.i -5 | push.i 4 | sys int_array_create 2", kTypeIntArray, 4, 1, 1, true},
      {"push.i 2 | push.i -2147483648 | push.i 3 | sys string_array_create 3", kTypeStringArray, 3,
       1, 2, true},
      {"sys int_array_release 0", kTypeIntArray, 1, 1, 1, false},
      {"sys fixed_array_release 0", kTypeFloatArray, 1, 1, 1, false},
      {"sys string_array_release 0", kTypeStringArray, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    ScriptGame g;
    // The plain store of an object takes it as it is, whichever array type it is.
    test::run_probed(
        g, test::entry_module(std::string(c.code) + " | stp.ia @a@GLOBAL | sysp probe 0"));
    if (c.report) {
      EXPECT_THAT(g.box_texts(), HasSubstr("配列数は1以上を指定してください。")) << c.code;
    } else {
      EXPECT_EQ(g.box_texts(), "") << c.code;
    }
    ASSERT_EQ(test::probed().size(), 1u) << c.code;
    EXPECT_EQ(test::probed()[0].below, 0) << c.code;
    const ScriptValue* v = g.global("@a@GLOBAL");
    ASSERT_NE(v, nullptr) << c.code;
    ASSERT_EQ(v->type, c.type) << c.code;
    EXPECT_EQ(v->a->element, c.type - kTypeIntArray) << c.code;
    EXPECT_EQ(v->a->extent1, c.e1) << c.code;
    EXPECT_EQ(v->a->extent2, c.e2) << c.code;
    EXPECT_EQ(v->a->extent3, c.e3) << c.code;
    EXPECT_EQ(v->a->count, static_cast<uint32_t>(c.e1 * c.e2 * c.e3)) << c.code;
    EXPECT_EQ(v->a->refs, 1) << c.code;
  }
}

TEST(VarArrayTest, ArraysHaveTheirExtentsZeroedElementsAndOneReference) {
  ScriptGame g;
  test::run_probed(
      g, test::entry_module(
             "push.i 2 | push.i 3 | push.i 4 | sys int_array_create 3 | stp.ia @i@GLOBAL | "
             "push.i 5 | sys fixed_array_create 1 | stp.fa @f@GLOBAL | "
             "push.i 3 | sys string_array_create 1 | stp.sa @s@GLOBAL | "
             "load.ia @i@GLOBAL | stp.ia @alias@GLOBAL | "
             "sys int_array_release 0 | stp.ia @i@GLOBAL"));
  EXPECT_EQ(g.box_texts(), "");
  const ScriptArray* alias = g.global("@alias@GLOBAL")->a;
  EXPECT_EQ(alias->count, 24u);
  EXPECT_EQ(alias->extent1, 4);
  EXPECT_EQ(alias->extent2, 3);
  EXPECT_EQ(alias->extent3, 2);
  EXPECT_EQ(alias->refs, 1);  // the release gave @i a new array and let go of this one
  for (uint32_t k = 0; k < alias->count; ++k) EXPECT_EQ(test::int_at(alias, k), 0);
  const ScriptArray* released = g.global("@i@GLOBAL")->a;
  EXPECT_EQ(released->count, 1u);
  EXPECT_EQ(released->refs, 1);
  const ScriptArray* f = g.global("@f@GLOBAL")->a;
  EXPECT_EQ(f->count, 5u);
  EXPECT_EQ(f->extent2, 1);
  EXPECT_EQ(f->extent3, 1);
  const ScriptArray* s = g.global("@s@GLOBAL")->a;
  ASSERT_EQ(s->count, 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(test::string_at(s, k)->size, 1);
    EXPECT_EQ(test::string_at(s, k)->refs, 1);
  }
}

TEST(VarArrayTest, SixteenMillionElementsAreTheLimit) {
  ScriptGame g;
  test::run_probed(g, test::entry_module("push.i 4096 | push.i 4096 | sys int_array_create 2 | "
                                         "stp.ia @a@GLOBAL | push.i 3 | push.i -1 | push.i -1 | "
                                         "estp.i @a@GLOBAL idx=2"));
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global("@a@GLOBAL")->a->count, 16u << 20);
  EXPECT_EQ(test::int_at(g.global("@a@GLOBAL")->a, (16u << 20) - 1), 3);
}

TEST(VarArrayDeathTest, MoreElementsAreAnOutOfMemoryReport) {
  const char* extents[] = {
      "push.i 2 | push.i 4096 | push.i 4096 | sys int_array_create 3",
      "push.i 2147483647 | push.i 2147483647 | push.i 2147483647 | sys string_array_create 3",
      // 2^21 x 2^21 x 2^22 is 2^64: a product that overflows 64 bits is no small array either.
      "push.i 4194304 | push.i 2097152 | push.i 2097152 | sys int_array_create 3",
  };
  for (const char* code : extents) {
    EXPECT_EXIT(
        {
          ScriptGame g;
          test::test_host(g.engine).on_exit = [&g](Engine&) {
            fputs(g.box_texts().c_str(), stderr);
          };
          g.module("start", test::entry_module(std::string(code) +
                                               " | stp.ia @a@GLOBAL | push.i 1 | push.i 5 | "
                                               "estp.i @a@GLOBAL"));
          g.run();
        },
        ::testing::ExitedWithCode(255), HasSubstr("メモリ容量が不足しています。"))
        << code;
  }
}

}  // namespace
}  // namespace vostel
