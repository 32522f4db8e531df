#include "script/module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/name_hash.h"
#include "resource/sources.h"
#include "script/events.h"
#include "script/readmarks.h"
#include "support/script_test.h"
#include "varc/varc.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

TEST(ScriptModuleTest, NamesAreNormalised) {
  const std::pair<std::string, std::string> cases[] = {
      {"start", "START.MJO"},
      {"START.MJO", "START.MJO"},
      {"foo\\start.mjs", "START.MJO"},
      {"start.txt", "START.MJO"},
      {"C:start", "START.MJO"},
      {"a.b.c", "A.B.MJO"},
      // Double-byte characters stay as they are, even with a letter as second byte (ア).
      {"\x83\x41\x83\x61", "\x83\x41\x83\x61.MJO"},
  };
  for (const auto& [given, normalised] : cases) {
    EXPECT_EQ(module_normalise_name(given), normalised) << given;
  }
}

TEST(ScriptModuleTest, ALoadedModuleIsReusedUntilItsFileChanges) {
  ScriptGame g;
  g.module("lib", ".lines 10\n.entry e\ne:\n  ret\n");
  g.prepare_sources();
  ScriptModule& first = module_load(g.engine, "lib");
  EXPECT_EQ(&module_load(g.engine, "LIB.MJO"), &first);
  EXPECT_EQ(first.name, "LIB.MJO");
  EXPECT_EQ(first.name_hash, name_hash("LIB.MJO"));
  ASSERT_NE(first.read_marks, 0);
  g.engine.readmarks->get(first.read_marks)->bitmap[0] = 0x08;  // line 3 was read
  const uint8_t* old_body = first.body->begin();

  // Rewritten with the same line count: reloaded in place, the marks stay.
  g.module("lib", ".lines 10\n.entry e\n  push.i 1\ne:\n  ret\n");
  test::set_mtime(g.dir / "scenario/lib.mjo", 2000000000);
  ScriptModule& second = module_load(g.engine, "lib");
  EXPECT_EQ(&second, &first);
  EXPECT_NE(second.body->begin(), old_body);
  EXPECT_EQ(second.entry_offset, 6);
  EXPECT_EQ(g.engine.readmarks->get(second.read_marks)->bitmap[0], 0x08);
  // The old body stays alive for frames that still run in it.
  EXPECT_EQ(module_of_address(g.engine, old_body), &second);

  // Another line count: the marks start afresh.
  g.module("lib", ".lines 20\n.entry e\ne:\n  ret\n");
  test::set_mtime(g.dir / "scenario/lib.mjo", 2000000100);
  ScriptModule& third = module_load(g.engine, "lib");
  EXPECT_EQ(g.engine.readmarks->get(third.read_marks)->bitmap[0], 0);
  EXPECT_EQ(g.engine.readmarks->get(third.read_marks)->bitmap.size(), 20u / 8 + 1 + 16);
  EXPECT_EQ(g.engine.modules.modules.size(), 1u);
}

TEST(ScriptModuleTest, ArchiveMembersLoadOnceAndScrambledBodiesAreRestored) {
  ScriptGame g;
  // A scrambled body of more than 1024 bytes: the keystream starts again at byte 1024.
  std::string source = ".scrambled\n.entry e\n.function $long@GLOBAL\n";
  source += "  push.s \"" + std::string(1400, 'x') + "\"\n  stp.s @long@GLOBAL\n  ret\n";
  source += "e:\n  push.i 1500\n  stp.i @n@GLOBAL\n  call $long@GLOBAL 0\n  pop\n  ret\n";
  const auto bytes = ScriptGame::assemble(source);
  const auto archive = varc::build_archive({{"start.mjo", bytes}});
  test::write_file(g.dir / "data.arc", archive.bytes);
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@n@GLOBAL"), 1500);
  EXPECT_EQ(g.global_text("@long@GLOBAL"), std::string(1400, 'x'));
  ScriptModule* m = module_find(g.engine, "START.MJO");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->file_time, 0u);                    // archive members have no file time ...
  EXPECT_EQ(&module_load(g.engine, "start"), m);  // ... so they are never read again
}

TEST(ScriptModuleTest, EmptyModulesAreValid) {
  ScriptGame g;
  g.module("empty", "");
  g.prepare_sources();
  std::string why;
  ScriptModule* m = module_try_load(g.engine, "empty", &why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(m->body_size(), 0u);
  EXPECT_EQ(m->function_count(), 0u);
  EXPECT_EQ(m->entry_offset, -1);
  EXPECT_EQ(m->read_marks, 0);  // no lines, no marks
}

TEST(ScriptModuleTest, FunctionsAreFoundInTheCallingModuleFirst) {
  ScriptGame g;
  // a and b both define $f@GLOBAL; c does not. b is loaded after a.
  g.module("a",
           ".entry e\n.function $f@GLOBAL\n  push.i 1\n  ret\ne:\n  call $f@GLOBAL 0\n"
           "  stp.i @from_a@GLOBAL\n  ret\n");
  g.module("b",
           ".entry e\n.function $f@GLOBAL\n  push.i 2\n  ret\ne:\n  call $f@GLOBAL 0\n"
           "  stp.i @from_b@GLOBAL\n  ret\n");
  g.module("c", ".entry e\ne:\n  call $f@GLOBAL 0\n  stp.i @from_c@GLOBAL\n  ret\n");
  g.module("start", R"(
.entry main
main:
  push.s "a"
  sysp load_library 1
  push.s "b"
  sysp load_library 1
  push.s "c"
  sysp load_library 1
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@from_a@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@from_b@GLOBAL"), 2);
  EXPECT_EQ(g.global_int("@from_c@GLOBAL"), 2);  // the most recently loaded
}

// A platform on which a file appears while a box is open (a disc is inserted).
class ActingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  std::function<void()> on_box;
  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                        const std::string& text) override {
    if (on_box) on_box();
    return HeadlessPlatform::message_box(kind, buttons, caption, text);
  }
};

TEST(ScriptModuleTest, MissingModulesAreLookedForAgainAfterRetry) {
  test::TempDir dir;
  test::make_dir(dir / "scenario");
  ActingPlatform platform;
  Engine engine(platform, dir.path());
  sources_register_startup(engine);
  // Compiled while the game runs: found by registering the scenario sources again, no box.
  test::write_file(dir / "scenario/fresh.mjo", ScriptGame::assemble(".entry e\ne:\n  ret\n"));
  EXPECT_EQ(module_load(engine, "fresh").name, "FRESH.MJO");
  EXPECT_TRUE(platform.boxes().empty());

  platform.on_box = [&] {
    test::write_file(dir / "scenario/late.mjo", ScriptGame::assemble(".entry e\ne:\n  ret\n"));
  };
  platform.queue_box_answer(BoxAnswer::kRetry);
  EXPECT_EQ(module_load(engine, "Late").name, "LATE.MJO");
  ASSERT_EQ(platform.boxes().size(), 1u);
  EXPECT_EQ(platform.boxes()[0].text, "VostelObj : ファイル [Late] の読み込みで失敗しました");
}

TEST(ScriptModuleDeathTest, AnUnloadableModuleEndsTheProgramOnCancel) {
  ScriptGame g;
  EXPECT_EXIT(
      {
        g.prepare_sources();
        module_load(g.engine, "nowhere");
      },
      ::testing::ExitedWithCode(255), "");
  const std::string too_long(140, 'n');
  EXPECT_EXIT(
      {
        g.prepare_sources();
        module_load(g.engine, too_long);
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(ScriptModuleTest, DamagedModuleFilesAreRefused) {
  ScriptGame g;
  auto header = [](uint32_t lines, int32_t entry, uint32_t count) {
    std::string out("VostelObjV1.000", 16);
    for (const uint32_t v : {static_cast<uint32_t>(entry), lines, count}) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
    return out;
  };
  auto u32 = [](uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
  };
  const std::pair<std::string, const char*> cases[] = {
      {"VostelObjV1.000", "header is short"},
      {header(0, -1, 0) + u32(0) + "", ""},  // valid: nothing in it
      {"VostelObjV2.000" + std::string(1, '\0') + std::string(16, '\0'), "wrong magic"},
      {header(0, -1, 0x20000000) + u32(0), "function table runs past the end"},
      {header(0, -1, 0) + u32(100) + "xx", "body runs past the end"},
      {header(0, -1, 1) + u32(1) + u32(4) + u32(4) + "abcd", "a function starts outside"},
      {header(0, 4, 0) + u32(4) + "abcd", "entry point lies outside"},
      {header(0, -2, 0) + u32(4) + "abcd", "entry point lies outside"},
  };
  g.prepare_sources();
  int n = 0;
  for (const auto& [file, reason] : cases) {
    const std::string name = "bad" + std::to_string(n++);
    test::write_file(g.dir / ("scenario/" + name + ".mjo"), file);
    std::string why;
    ScriptModule* m = module_try_load(g.engine, name, &why);
    if (std::string(reason).empty()) {
      EXPECT_TRUE(m) << why;
    } else {
      EXPECT_FALSE(m) << name;
      EXPECT_THAT(why, HasSubstr(reason)) << name;
    }
  }
}

}  // namespace
}  // namespace vostel

namespace vostel {
namespace {

// A module rewritten while the game runs: a frame that is inside the old body finishes there,
// and calls resolved before the reload go to the new body afterwards.
TEST(ScriptModuleTest, AReloadKeepsRunningFramesAndRedirectsCachedCalls) {
  test::ScriptGame g;
  g.module("lib",
           ".function $f@GLOBAL\n  push.i 1\n  ret\n.function $reload@GLOBAL\n"
           "  push.s \"lib\"\n  sys load_library 1\n  pop\n  push.i 10\n  ret\n");
  g.module("start", R"(
.entry main
main:
  push.s "lib"
  sys module_visited 1
  pop
  call $first@GLOBAL 0
  pop
  ret
.function $first@GLOBAL
  call $f@GLOBAL 0
  stp.i @before@GLOBAL
  call $reload@GLOBAL 0
  stp.i @reload_result@GLOBAL
  call $f@GLOBAL 0
  stp.i @after@GLOBAL
  push.i 0
  ret
)");
  g.prepare_sources();
  module_load(g.engine, "lib");
  // The file changes before the reload that $reload asks for (its entry returns 2).
  g.module("lib",
           ".entry e\n.function $f@GLOBAL\n  push.i 2\n  ret\n.function $reload@GLOBAL\n"
           "  push.i 20\n  ret\ne:\n  push.i 2\n  ret\n");
  test::set_mtime(g.dir / "scenario/lib.mjo", 2100000000);
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@before@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@reload_result@GLOBAL"), 10);  // finished in the old body
  EXPECT_EQ(g.global_int("@after@GLOBAL"), 2);           // the cached call follows the reload
  EXPECT_EQ(g.engine.modules.retired.size(), 1u);
  // A permanent event handler registered from the old body keeps it through pass resets.
  EventHandler handler;
  handler.permanent = true;
  handler.handler.body = g.engine.modules.retired.front().get();
  g.engine.events->handlers.push_back(handler);
  module_free_retired(g.engine);
  EXPECT_EQ(g.engine.modules.retired.size(), 1u);
  g.engine.events->handlers.clear();
  module_free_retired(g.engine);
  EXPECT_TRUE(g.engine.modules.retired.empty());
}

}  // namespace
}  // namespace vostel
