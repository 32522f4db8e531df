/*
 * Tests the per-module read-line bitmaps and the skip rules that use them. A run marks the lines
 * the script passes. readmarks_save writes the marks to savedata/vostel_readmark.mss and drops the
 * in-memory records, and readmarks_load in a later engine brings them back. Further tests cover
 * how readmarks_attach keeps or replaces a record by line count, and how readmarks_parse keeps
 * only the records before damage in the file. They also check that LOADSAVEDISABLE 2 stops the
 * write, and how set_skip_mode and skipping_now combine the skip flags, the hold count and the
 * Caps Lock latch.
 */
#include "script/readmarks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resource/environment.h"
#include "script/skip.h"
#include "support/script_test.h"
#include "support/test_host.h"

namespace vostel {
namespace {

using test::ScriptGame;

// A module of 10 lines whose entry passes line 3 twice and stores whether it was read each time.
constexpr const char* kTwice = R"(
.lines 10
.entry main
main:
  line 3
  sys line_was_read 0
  stp.i @first@GLOBAL
  line 3
  sys line_was_read 0
  stp.i @second@GLOBAL
  line 200
  sys line_was_read 0
  stp.i @beyond@GLOBAL
  ret
)";

TEST(ScriptReadMarksTest, LinesPassedOnceAreReadInThisAndTheNextRun) {
  test::TempDir shared;
  {
    ScriptGame g;
    g.module("start", kTwice);
    readmarks_load(g.engine);
    EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
    EXPECT_EQ(g.global_int("@first@GLOBAL"), 0);
    EXPECT_EQ(g.global_int("@second@GLOBAL"), 1);
    EXPECT_EQ(g.global_int("@beyond@GLOBAL"), 0);  // beyond the bitmap: never read
    const ReadMarks* r = g.engine.readmarks->get(readmarks_find(g.engine, "START.MJO"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bitmap.size(), 18u);  // (10 + 7) / 8 + 16
    readmarks_save(g.engine);
    // Saving also empties the in-memory records.
    EXPECT_TRUE(g.engine.readmarks->records.empty());
    const std::string file = test::read_file(g.dir / "savedata/vostel_readmark.mss");
    // One record is written: a head of kReadMarkHead bytes followed by the 18-byte bitmap.
    ASSERT_EQ(file.size(), kReadMarkHead + 18);
    EXPECT_EQ(file.substr(0, 10), std::string("START.MJO\0", 10));
    // The file is copied out before the first engine goes away, so the second engine can start
    // from it in its own directory.
    test::write_file(shared / "vostel_readmark.mss", file);
  }
  ScriptGame next;
  next.module("start", kTwice);
  test::write_file(next.dir / "savedata/vostel_readmark.mss",
                   test::read_file(shared / "vostel_readmark.mss"));
  readmarks_load(next.engine);
  EXPECT_EQ(next.run(), kTurnRestart);
  EXPECT_EQ(next.global_int("@first@GLOBAL"), 1);
}

TEST(ScriptReadMarksTest, AttachingKeepsOrReplacesRecordsByLineCount) {
  ScriptGame g;
  const int32_t ten = readmarks_attach(g.engine, "A.MJO", 10);
  // A mark in byte 0 shows whether a later attach kept the old bitmap or started a new one.
  g.engine.readmarks->get(ten)->bitmap[0] = 0xFF;
  // The name matches without regard to case.
  EXPECT_EQ(readmarks_attach(g.engine, "a.mjo", 10), ten);  // same count: kept
  const int32_t twenty = readmarks_attach(g.engine, "A.MJO", 20);
  EXPECT_NE(twenty, ten);
  // A different line count drops the old record, so its handle no longer resolves, and the new
  // bitmap starts cleared.
  EXPECT_EQ(g.engine.readmarks->get(ten), nullptr);
  EXPECT_EQ(g.engine.readmarks->get(twenty)->bitmap[0], 0);
  EXPECT_EQ(readmarks_attach(g.engine, "A.MJO", 0), 0);  // no lines: no record
  // Attaching with zero lines also removed the 20-line record, so the name is no longer found.
  EXPECT_EQ(readmarks_find(g.engine, "A.MJO"), 0);
}

TEST(ScriptReadMarksTest, DamagedFilesGiveTheRecordsBeforeTheDamage) {
  // Builds one record: a 128-byte zero-padded name, the bitmap size and line count as
  // little-endian 32-bit values, 12 zero bytes, then the bitmap.
  auto record = [](const std::string& name, uint32_t size, uint32_t lines, std::string bitmap) {
    std::string r(128, '\0');
    r.replace(0, name.size(), name);
    for (const uint32_t v : {size, lines}) {
      for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>(v >> (8 * i)));
    }
    return r + std::string(12, '\0') + bitmap;
  };
  const std::string good = record("GOOD.MJO", 17, 8, std::string(17, '\x01'));
  struct Case {
    const char* what;
    std::string file;
    size_t records;
  };
  const Case cases[] = {
      {"whole", good + good, 2},
      {"cut in the second head", good + good.substr(0, 100), 1},
      {"bitmap size past the end", good + record("HUGE.MJO", 0xFFFFFFF0, 1, "ab"), 1},
      {"name without zero", record(std::string(128, 'N'), 1, 1, "x"), 1},
      {"empty", "", 0},
      {"junk", std::string(7, '\xFF'), 0},
  };
  for (const Case& c : cases) {
    const auto records =
        readmarks_parse({reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()});
    EXPECT_EQ(records.size(), c.records) << c.what;
    // A name filling all 128 bytes with no zero still yields a name of at most 127 characters.
    for (const ReadMarks& r : records) EXPECT_LE(r.name.size(), 127u) << c.what;
  }
}

TEST(ScriptReadMarksTest, NothingIsWrittenWhenSavingIsDisabled) {
  ScriptGame g;
  env_load_text(g.engine, "LOADSAVEDISABLE 2\n");
  readmarks_attach(g.engine, "X.MJO", 4);
  readmarks_save(g.engine);
  EXPECT_FALSE(test::file_exists(g.dir / "savedata/vostel_readmark.mss"));
}

TEST(ScriptSkipTest, ModesFollowTheirRules) {
  ScriptGame g;
  SkipState& s = *g.engine.skip;
  set_skip_mode(g.engine, 1);
  EXPECT_TRUE(s.skip_all);
  s.skip_means_read = true;
  // With skip_means_read set, mode 1 gives read-only skip instead of skipping everything.
  set_skip_mode(g.engine, 1);
  EXPECT_FALSE(s.skip_all);
  EXPECT_TRUE(s.skip_read);
  set_skip_mode(g.engine, 3);
  EXPECT_TRUE(s.auto_mode);
  EXPECT_FALSE(s.skip_read);
  set_skip_mode(g.engine, 9);  // unknown: nothing changes
  EXPECT_TRUE(s.auto_mode);
  // Auto mode alone does not count as skipping; auto_skips makes it count.
  EXPECT_FALSE(skipping_now(g.engine));
  s.auto_skips = true;
  EXPECT_TRUE(skipping_now(g.engine));
  env_load_text(g.engine, "TOVAMENU 1\n");
  set_skip_mode(g.engine, 5);  // the menu's skip is mode 1 with TOVAMENU: read-only here
  EXPECT_TRUE(s.skip_read);

  // Read-only skip stops at the first unread line and stays off; full skip does not.
  g.engine.interp.line_read = true;
  EXPECT_TRUE(skipping_now(g.engine));
  g.engine.interp.line_read = false;
  EXPECT_FALSE(skipping_now(g.engine));
  g.engine.interp.line_read = true;
  // Once it has stopped at an unread line, read-only skip stays off even when the next line is
  // read.
  EXPECT_FALSE(skipping_now(g.engine));
  set_skip_mode(g.engine, 4);
  g.engine.interp.line_read = false;
  EXPECT_TRUE(skipping_now(g.engine));
  ++s.skip_hold;  // held: even full skip does not count
  EXPECT_FALSE(skipping_now(g.engine));
  s.skip_hold = 0;

  // Caps Lock latches read-only skip; the right button held stops it and releases the latch.
  set_skip_mode(g.engine, 0);
  s.caps_lock = true;
  g.engine.interp.line_read = true;
  EXPECT_TRUE(skipping_now(g.engine));
  bool right_down = true;
  // From here the test host reports input slot 131 as held down.
  test::test_host(g.engine).input_down_answer = [&](Engine&, int32_t slot) {
    return slot == 131 && right_down;
  };
  // The same call that sees the held input turns skipping off and clears caps_lock.
  EXPECT_FALSE(skipping_now(g.engine));
  EXPECT_FALSE(s.caps_lock);
}

}  // namespace
}  // namespace vostel
