// Damaged bytecode and module files. Games ship modules from old compilers, patched archives and
// half-written files; whatever the bytes say, the runtime reports the fault and ends the thread,
// never reads or writes outside a body or a stack (these tests run under the sanitizers).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/module.h"
#include "script/report.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

// The run must end in the report with the thread ended; nothing after the fault may run.
void expect_fault(const std::string& source, const char* report, size_t boxes = 1) {
  ScriptGame g;
  g.module("start", source);
  EXPECT_EQ(g.run(), kTurnRestart) << source;
  EXPECT_THAT(g.box_texts(), HasSubstr(report)) << source;
  EXPECT_EQ(g.platform.boxes().size(), boxes) << source << "\n" << g.box_texts();
  EXPECT_EQ(g.global("@after@GLOBAL"), nullptr) << source;
  EXPECT_TRUE(g.engine.interp.threads.threads.empty()) << source;
}

struct Malformed {
  const char* code;  // the entry function's code after a string is pushed; " | " separates lines
  const char* report;
  size_t boxes = 1;
};

void expect_faults(std::initializer_list<Malformed> cases) {
  for (const Malformed& c : cases) {
    std::string source = test::entry_module(std::string(R"(push.s "held" | )") + c.code +
                                            " | push.i 1 | stp.i @after@GLOBAL");
    source += ".function $f@GLOBAL\n  pop\n  ret\n";
    source += ".function $g@GLOBAL\n  push.i 1\n  call $f@GLOBAL 2\n  ret\n";
    expect_fault(source, c.report, c.boxes);
  }
}

TEST(ScriptMalformedCodeTest, OperandsCutOffByTheEndOfTheBody) {
  const char* truncated = "命令の途中でコードが終わっています";
  const std::string rows[] = {
      "00 08 01 02",                       // push.i
      "01 08 05",                          // push.s, length
      "01 08 05 00 61 62",                 // push.s, bytes
      "03 08 00 00 80",                    // push.f
      "02 08 20 00 01 02 03 04 00",        // load
      "37 08 20 08 01 02",                 // element load
      "10 02 20 00 01",                    // store
      "D0 02 20 08",                       // element store
      "29 08 02",                          // locals, count
      "29 08 03 00 00 01",                 // locals, types
      "36 08 02 00 00",                    // argument check, types
      "2C 08 00 00",                       // jump
      "2D 08 00",                          // conditional jump
      "50 08 03",                          // table jump, count
      "50 08 02 00 00 00 00 00 00 00",     // table jump, table
      "0F 08 01 02 03 04 00 00 00 00 00",  // call
      "10 08 01 02 03 04",                 // call dropping the result
      "34 08 01 02 03 04 00",              // built-in call
      "3A 08 01",                          // line
      "30 08 00 00 00",                    // case.set
      "31 08 00",                          // case.eq
      "3B 08 00",                          // skip target
      "45 08 00 00",                       // break target
      "47 08",                             // exit target
      "40 08 04 00 61",                    // message text
      "42 08 01",                          // control code
  };
  for (const std::string& bytes : rows) {
    // The cut instruction is the body's last, reached by a jump over the code that must not run.
    expect_fault(
        ".entry main\nmain:\n  push.s \"held\"\n  jmp last\n  push.i 1\n"
        "  stp.i @after@GLOBAL\n  ret\nlast:\n  .bytes " +
            bytes + "\n",
        truncated);
  }
  // Running into the end of the body: half an opcode, or no return at all.
  for (const char* last : {".bytes 00", "push.i 2"}) {
    expect_fault(std::string(".entry main\nmain:\n  jmp last\n  push.i 1\n"
                             "  stp.i @after@GLOBAL\n  ret\nlast:\n  ") +
                     last + "\n",
                 "実行位置がコードの外です");
  }
}

TEST(ScriptMalformedCodeTest, TargetsOutsideTheBody) {
  const char* outside = "ジャンプ先がコードの外です";
  expect_faults({
      {"jmp @-100", outside},
      {"jmp @100000", outside},
      {"jmp @-1", outside},
      {"push.i 1 | jt @5000", outside},
      {"push.i 0 | jf @-6", outside},
      {"push.i 0 | switch @9999 ok | ok:", outside},
      {"push.i 7 | switch ok @-50 | ok:", outside},  // the last entry, for a value past the end
      {"push.i 1 | case.set @9999", outside},
      {"push.i 1 | case.set next | next: | push.i 1 | case.eq @-9", outside},
      {"skip.decide @9999", outside},
      {"skip.all @-4", outside},
      {"break.set @70000", outside},
      {"exit.set @-1", outside},
  });
}

TEST(ScriptMalformedCodeTest, LocalSlotsOutsideTheStack) {
  const char* outside = "ローカル変数の位置がスタックの外です";
  expect_faults({
      {"load.i _x slot=1", outside},  // slot 0 holds "held"; there is no slot 1
      {"locals int | load.i _x slot=2", outside},
      {"load.i _x slot=-3", outside},  // below the stack's first entry
      {"load.i _x slot=32767", outside},
      {"load.s _x slot=-32768", outside},
      {"push.i 1 | stp.i _x slot=5", outside},
      {"push.i 1 | st.add.i _x slot=5", outside},
      {"push.s \"a\" | stp.add.s _x slot=5", outside},
      {"push.i 0 | load.elem.i _a slot=9", outside},
      {"push.i 1 | push.i 0 | estp.i _a slot=9", outside},
  });
}

TEST(ScriptMalformedCodeTest, TakingMoreValuesThanTheFrameHolds) {
  expect_faults({
      {"pop | pop", "取り除く値がスタックにありません"},
      {"callp $f@GLOBAL 0", "取り除く値がスタックにありません"},  // not the caller's values
      {"add.i", "演算に必要な値がスタックにありません"},
      {"pop | not.i", "演算に必要な値がスタックにありません"},
      {"pop | stp.i @x@GLOBAL", "代入する値がスタックにありません"},
      {"estp.i @a@GLOBAL", "添字に必要な値がスタックにありません"},
      {"pop | load.elem.i @a@GLOBAL", "添字に必要な値がスタックにありません"},
      {"pop | jt next | next:", "条件の値がスタックにありません"},
      {"pop | switch next | next:", "分岐の値がスタックにありません"},
      {"pop | case.eq next | next:", "比較する値がスタックにありません"},
      {"pop | to.i", "変換する値がスタックにありません"},
      {"push.i 1 | push.i 2 | push.i 3 | push.i 4 | ctrl \"g\"",
       "制御コードの値がスタックにありません"},
      {"sys get_variable 2", "組み込み関数の引数がスタックにありません"},
      {"call $f@GLOBAL -1", "関数呼び出しの引数の数が負です"},
      {"push.i 1 | call $f@GLOBAL 3", "関数呼び出しの引数がスタックにありません"},
      {"callp $g@GLOBAL 0", "関数呼び出しの引数がスタックにありません"},
  });
}

TEST(ScriptMalformedCodeTest, OperandFieldsWithoutMeaning) {
  expect_faults({
      {"load.i @x@GLOBAL flags=0x0080", "変数のスコープが不正です"},
      {"load.i @x@GLOBAL flags=0x00A0", "変数のスコープが不正です"},
      {"load.i @x@GLOBAL flags=0x00C0", "変数のスコープが不正です"},
      {"load.i @x@GLOBAL flags=0x00E0", "変数のスコープが不正です"},
      {"push.i 1 | stp.i 0x1234 flags=0x00E0", "変数のスコープが不正です"},
      {"push.i 0 | load.elem.i @a@GLOBAL flags=0x08A0", "変数のスコープが不正です"},
      {"push.i 1 | push.i 0 | estp.i @a@GLOBAL flags=0x08C0", "変数のスコープが不正です"},
      {"push.i 1 | load.elem.i @a@GLOBAL idx=0", "配列の添字の数が不正です"},
      {"push.i 1 | push.i 0 | estp.i @a@GLOBAL idx=0", "配列の添字の数が不正です"},
      {"load.i @x@GLOBAL flags=0x0620", "変数の型が不正です"},
      {"push.i 0 | load.elem.i @a@GLOBAL flags=0x0B20", "配列要素の型が不正です"},
      {"locals int 6", "ローカル変数の型が不正です"},
      // Too few arguments are reported first; the defaults then meet the type that is none.
      {"args int 9", "引数の型が不正です", 2},
  });
}

TEST(ScriptMalformedCodeTest, UndefinedOpcodesAreReportedAndSkippedTwoBytesAtATime) {
  const std::pair<const char*, const char*> opcodes[] = {
      {"00 00", "0000"}, {"00 07", "0700"}, {"FF FF", "FFFF"}, {"02 01", "0102"}, {"0A 01", "010A"},
      {"93 01", "0193"}, {"B6 01", "01B6"}, {"C2 01", "01C2"}, {"08 02", "0208"}, {"73 02", "0273"},
      {"D3 02", "02D3"}, {"28 03", "0328"}, {"04 08", "0804"}, {"51 08", "0851"},
  };
  for (const auto& [bytes, hex] : opcodes) {
    ScriptGame g;
    g.module("start",
             test::entry_module(std::string(".bytes ") + bytes + " | push.i 5 | stp.i @r@GLOBAL"));
    EXPECT_EQ(g.run(), kTurnRestart) << hex;
    EXPECT_EQ(g.box_texts(),
              std::string("START.MJO(0) : コード[") + hex + "]は定義されていません\n");
    EXPECT_EQ(g.global_int("@r@GLOBAL"), 5) << hex;
  }
}

TEST(ScriptMalformedCodeTest, UnknownBuiltInsLoseTheirArgumentsAndGiveZero) {
  ScriptGame g;
  test::install_probe(g);
  g.module("start", test::entry_module("push.i 111 | push.s \"a\" | push.i 2 | sys 0x12345678 2 | "
                                       "sysp probe 1 | push.i 3 | sysp 0x12345678 1 | "
                                       "sysp probe 1"));
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.box_texts(),
            "START.MJO(0) : 組み込み関数[12345678]は定義されていません\n"
            "START.MJO(0) : 組み込み関数[12345678]は定義されていません\n");
  const auto& seen = test::probed();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, kTypeInt);
  EXPECT_EQ(seen[0].i, 0);
  EXPECT_EQ(seen[0].below, 1);
  EXPECT_EQ(seen[1].i, 111);
  EXPECT_EQ(seen[1].below, 0);
}

TEST(ScriptMalformedCodeDeathTest, ABuiltInGivenTooFewArgumentsStaysInsideTheStack) {
  // The interpreter does not count a built-in's arguments, but what a handler reads must still
  // be stack, also in frame 0 where nothing lies below the frame. Run in a child process: a read
  // outside the stack would make the sanitizers end the whole test program.
  for (const char* call :
       {"sysp set_variable 0", "push.s \"@v\" | sysp set_variable 1", "sysp get_variable 0"}) {
    EXPECT_EXIT(
        {
          ScriptGame g;
          g.module("start", test::entry_module(call));
          std::_Exit(g.run() == kTurnRestart ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << call;
  }
}

TEST(ScriptMalformedCodeTest, AFaultEndsTheThreadAsItsReturnWouldWithExitTargetsRun) {
  ScriptGame g;
  g.module("start", R"(
.entry main
main:
  exit.set on_exit
  push.s "held"
  callp $f@GLOBAL 0
  push.i 1
  stp.i @after@GLOBAL
  ret
on_exit:
  push.i 1
  stp.i @exit_ran@GLOBAL
  ret
.function $f@GLOBAL
  push.s "mine"
  .bytes 2C 08 00 00 00 70   ; a jump far past the body
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_THAT(g.box_texts(), HasSubstr("ジャンプ先がコードの外です"));
  EXPECT_EQ(g.global("@after@GLOBAL"), nullptr);
  EXPECT_EQ(g.global_int("@exit_ran@GLOBAL"), 1);
}

// Module files that cannot be loaded at all, written with the assembler's overrides.
struct BadFile {
  std::string source;
  const char* why;
};

std::vector<BadFile> bad_files() {
  const std::string body = "\n.entry main\nmain:\n  ret\n";
  return {
      {".magic \"VostelObjV9.000\"" + body, "wrong magic"},
      {".function_count 100000" + body, "function table runs past the end"},
      {".body_size 5000" + body, "body runs past the end"},
      {".entry @500\n  ret\n", "entry point lies outside"},
      {".entry @2\n  ret\n", "entry point lies outside"},  // the body's end
      {".function $f@GLOBAL @400" + body, "a function starts outside"},
  };
}

TEST(ScriptMalformedModuleTest, DamagedFilesAreRefusedWithTheirReason) {
  ScriptGame g;
  g.prepare_sources();
  int n = 0;
  for (const BadFile& f : bad_files()) {
    const std::string name = "bad" + std::to_string(n++);
    g.module(name, f.source);
    std::string why;
    EXPECT_EQ(module_try_load(g.engine, name, &why), nullptr) << f.source;
    EXPECT_THAT(why, HasSubstr(f.why)) << f.source;
  }
  test::write_file(g.dir / "scenario/short.mjo", std::string("VostelObjV1.000\0\0\0\0", 20));
  std::string why;
  EXPECT_EQ(module_try_load(g.engine, "short", &why), nullptr);
  EXPECT_THAT(why, HasSubstr("header is short"));
}

TEST(ScriptMalformedModuleDeathTest, ADamagedStartModuleEndsTheProgramOnCancel) {
  for (const BadFile& f : bad_files()) {
    EXPECT_EXIT(
        {
          ScriptGame g(1);  // one Retry: the file is read again and refused again
          test::test_host(g.engine).on_exit = [&g](Engine&) {
            fputs(g.box_texts().c_str(), stderr);
          };
          g.module("start", f.source);
          g.run();
        },
        ::testing::ExitedWithCode(255),
        HasSubstr("VostelObj : ファイル [start] の読み込みで失敗しました\n"
                  "VostelObj : ファイル [start] の読み込みで失敗しました\n"))
        << f.source;
  }
}

}  // namespace
}  // namespace vostel

namespace vostel {
namespace {

// A local slot may name any value of the frame, even one of the indices of the very element
// instruction that reads the array through it; the array must outlive the instruction.
TEST(ScriptMalformedCodeTest, AnArrayNamedThroughItsOwnIndexSlotStaysAlive) {
  const char* rows[] = {
      "push.i 1 | sys int_array_create 1 | load.elem.i _a slot=0 idx=1 | stp.i @v@GLOBAL",
      "push.i 5 | push.i 1 | sys int_array_create 1 | estp.i _a slot=1 idx=1",
  };
  for (const char* code : rows) {
    test::ScriptGame g;
    g.module("start", test::entry_module(std::string(code) + " | push.i 1 | stp.i @after@GLOBAL"));
    EXPECT_EQ(g.run(), kTurnRestart) << code << "\n" << g.box_texts();
    EXPECT_EQ(g.global_int("@after@GLOBAL"), 1) << code;
  }
}

}  // namespace
}  // namespace vostel
