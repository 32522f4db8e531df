// The variable built-ins as scripts call them: variables read and written by name, and arrays
// created and released, up to the size at which memory runs out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_host.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

// Every case starts a fresh game that sets five variables across the tables, then asks
// get_variable for c.name and probes what it pushed. A name with no second "@" is completed with
// "@GLOBAL", so "flag" is reported as "flag@GLOBAL". A miss names the completed variable in a box
// and pushes 0. A hit pushes the stored int: "#seen" comes from the persistent table and "%t" from
// the thread table.
TEST(ScriptVarByNameTest, GetVariableCompletesTheNameAndSearchesEveryTable) {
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
  // A new game for each case, so no variable or box carries over from the case before.
  for (const Case& c : cases) {
    ScriptGame g;
    const auto seen = test::run_probed(
        g, test::entry_module(std::string("push.i 5 | stp.i @flag@GLOBAL | "
                                          "push.i 6 | stp.i @flag@CONFIG | "
                                          "push.i 3 | stp.i #seen@GLOBAL | "
                                          "push.i 4 | stp.i %t@GLOBAL | "
                                          "push.i 7 | stp.i @x　@GLOBAL | push.s \"") +
                              c.name + "\" | sys get_variable 1 | sysp probe 1"));
    // A miss must name the completed variable in the box; a hit must raise no box at all.
    if (c.report) {
      EXPECT_THAT(g.box_texts(),
                  HasSubstr(std::string("get_variable : 変数[ ") + c.report + " ]は存在しません"))
          << c.name;
    } else {
      EXPECT_EQ(g.box_texts(), "") << c.name;
    }
    // One probed int with nothing under it: get_variable takes its name off the stack and leaves
    // only its result.
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].type, kTypeInt) << c.name;
    EXPECT_EQ(seen[0].i, c.value) << c.name;
    EXPECT_EQ(seen[0].below, 0) << c.name;
  }
}

// The first character picks the table: "@" a global, "#" a persistent and "%" a thread variable.
// "_" is refused as a local, and a bare name as a wrong name. Globals that held a string or an
// array are overwritten with the int. The empty name is completed to "@GLOBAL" and set like any
// global.
TEST(ScriptVarByNameTest, SetVariableChoosesTheScopeByTheFirstCharacter) {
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
    // After set_variable, %t is copied into @thread_copy@GLOBAL so the checks below can read the
    // thread variable through global_int.
    const auto seen = test::run_probed(
        g, test::entry_module(std::string(R"(push.s "text" | stp.s @s@GLOBAL | )"
                                          "push.i 2 | sys int_array_create 1 | stp.ia @a@GLOBAL | "
                                          "push.i 77 | push.s \"") +
                              c.name +
                              "\" | sys set_variable 2 | sysp probe 1 | "
                              "load.i %t@GLOBAL | stp.i @thread_copy@GLOBAL"));
    ASSERT_EQ(seen.size(), 1u) << c.name;
    // set_variable pushes 0 whether it set the variable or refused it.
    EXPECT_EQ(seen[0].i, 0) << c.name;
    EXPECT_EQ(seen[0].below, 0) << c.name;
    const std::string name = c.name;
    if (c.report) {
      EXPECT_THAT(g.box_texts(), HasSubstr(c.report)) << c.name;
      // Nothing was set: only the module's own globals exist.
      EXPECT_EQ(g.engine.interp.globals.entries.size(), 3u) << c.name;
      // No "#" name was set, so the persistent table stays empty.
      EXPECT_TRUE(g.engine.interp.persistent.entries.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(g.box_texts(), "") << c.name;
    // Completion as the engine does it: "@flag" becomes "@flag@GLOBAL", "@flag@CONFIG" stays as it
    // is, and "" becomes "@GLOBAL". name[0] of the empty string is the terminating '\0', so it
    // takes the global branch.
    const std::string full = name.find('@', 1) == std::string::npos ? name + "@GLOBAL" : name;
    if (name[0] == '#') {
      const ScriptValue* v = g.persistent(full);
      ASSERT_NE(v, nullptr) << c.name;
      EXPECT_EQ(v->i, 77);
    } else if (name[0] == '%') {
      // The thread variable is checked through the copy the script made of it.
      EXPECT_EQ(g.global_int("@thread_copy@GLOBAL"), 77);
    } else {
      EXPECT_EQ(g.global_int(full), 77) << c.name;
    }
  }
}

// Extents are taken from the top of the stack down: pushing 2, 3, 4 gives extent1 4, extent2 3 and
// extent3 2, and any missing extent is 1. An extent below 1 is reported and replaced by 1, so 0
// gives a 1x1x1 array. A release with no arguments yields a fresh one-element array of its type.
TEST(ScriptVarArrayTest, CreationTakesUpToThreeExtentsOfAtLeastOne) {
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
    // Only the cases with an extent below 1 may raise a box.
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
    // The element kind is the array type's distance from kTypeIntArray.
    EXPECT_EQ(v->a->element, c.type - kTypeIntArray) << c.code;
    EXPECT_EQ(v->a->extent1, c.e1) << c.code;
    EXPECT_EQ(v->a->extent2, c.e2) << c.code;
    EXPECT_EQ(v->a->extent3, c.e3) << c.code;
    // count is the product of the three extents, and refs of 1 means the global is the array's
    // only holder.
    EXPECT_EQ(v->a->count, static_cast<uint32_t>(c.e1 * c.e2 * c.e3)) << c.code;
    EXPECT_EQ(v->a->refs, 1) << c.code;
  }
}

TEST(ScriptVarArrayTest, ArraysHaveTheirExtentsZeroedElementsAndOneReference) {
  ScriptGame g;
  // Extents 2, 3, 4 make 24 int elements. The float and string arrays use one extent each and
  // leave the others at 1.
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
  // A new int array holds zero in every element.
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
  // Each string element is an object of its own, with one reference and size 1, the size a string
  // variable has when it is read before being set.
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(test::string_at(s, k)->size, 1);
    EXPECT_EQ(test::string_at(s, k)->refs, 1);
  }
}

// 4096 x 4096 is 16,777,216, that is 16 << 20, and is still created without a box. The store
// pushes 3 and then two indices of -1; the read back finds 3 in the last element, index (16 << 20)
// - 1.
TEST(ScriptVarArrayTest, SixteenMillionElementsAreTheLimit) {
  ScriptGame g;
  test::run_probed(g, test::entry_module("push.i 4096 | push.i 4096 | sys int_array_create 2 | "
                                         "stp.ia @a@GLOBAL | push.i 3 | push.i -1 | push.i -1 | "
                                         "estp.i @a@GLOBAL idx=2"));
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_EQ(g.global("@a@GLOBAL")->a->count, 16u << 20);
  EXPECT_EQ(test::int_at(g.global("@a@GLOBAL")->a, (16u << 20) - 1), 3);
}

// Each case asks for more than 16 << 20 elements: 2 x 4096 x 4096 is twice the limit, and three
// extents of 2147483647 are far beyond it. The engine then exits with code 255, and the
// out-of-memory report must be in its box text.
TEST(ScriptVarArrayDeathTest, MoreElementsAreAnOutOfMemoryReport) {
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
            // EXPECT_EXIT matches the child's stderr, so the boxes are written there when the
            // engine exits.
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
