/*
 * Tests the fast folder. It covers cleaning of lines read from the fast folder file, and
 * refreshing an archive copy by comparing modification times. It also covers deleting a copy whose
 * game archive is gone. On the game's own file system the fast folder only receives written files;
 * on another one it also holds archive copies that are looked up first. A release setup ignores
 * the fast folder file.
 */
#include "resource/fast_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/host_path.h"
#include "resource/sources.h"
#include "support/test_engine.h"
#include "varc/varc.h"

namespace vostel {
namespace {

using test::read_file;
using test::TempDir;
using test::TestEngine;
using test::write_file;

// The game archive and the copy get different contents, so comparing bytes shows whether a copy
// was made.
std::vector<uint8_t> archive_with(const std::string& name, const std::string& data) {
  return varc::build_archive({{name, std::vector<uint8_t>(data.begin(), data.end())}}).bytes;
}

TEST(FastFolderTest, LinesAreCutAtCommentsAndTrimmed) {
  const std::pair<const char*, const char*> cases[] = {
      {"  /fast/game \t\r\n", "/fast/game"},
      {"/fast/game ; the fast drive", "/fast/game"},
      {"/fast/game// also a comment", "/fast/game"},
      {"; only a comment", ""},
      {"\x01\x02 x \x7f", "x \x7f"},  // only bytes below '!' are stripped
      {"", ""},
  };
  // Text is cut at ";" or "//", then bytes below '!' are stripped at both ends, so "\x7f" stays.
  for (const auto& [line, expected] : cases) EXPECT_EQ(fast_folder_clean_line(line), expected);
}

// For example, 1 ms is 1000000 ns, which is past 0.2 ms, so the copy is made; 0.1 ms is 100000 ns
// and is not.
TEST(FastFolderTest, ArchiveCopiesAreRefreshedOnlyWhenTheGameIsNewer) {
  // Times in seconds and nanoseconds; the game archive must be later than the copy + 0.2 ms.
  struct Case {
    const char* what;
    long game_ns;
    long copy_ns;
    bool copy_exists;
    bool copied;
  };
  const Case cases[] = {
      {"newer by 1 ms", 1000000, 0, true, true},
      {"newer by 0.1 ms", 100000, 0, true, false},
      {"equal", 0, 0, true, false},
      {"older", 0, 500000000, true, false},
      {"no copy yet", 0, 0, false, true},
  };
  // Fresh folders for each case. Both archives share the same seconds and differ only in
  // nanoseconds.
  for (const Case& c : cases) {
    TempDir game;
    TempDir fast;
    write_file(game / "data.arc", archive_with("a.png", "game"));
    test::set_mtime(game / "data.arc", 1700000000, c.game_ns);
    if (c.copy_exists) {
      write_file(fast / "data.arc", archive_with("a.png", "copy"));
      test::set_mtime(fast / "data.arc", 1700000000, c.copy_ns);
    }
    TestEngine t(game.path());
    // The fast folder is set directly instead of from a fastread file, so only
    // refresh_archive_copy runs.
    t.engine.sources->fast_folder = fast.path();
    refresh_archive_copy(t.engine, "data");
    const bool copied = read_file(fast / "data.arc") == read_file(game / "data.arc");
    EXPECT_EQ(copied, c.copied) << c.what;
    if (copied) {
      // The copy keeps the game archive's time, so the next start does not copy again.
      EXPECT_EQ(host_file_time(fast / "data.arc"), host_file_time(game / "data.arc")) << c.what;
    }
  }
}

TEST(FastFolderTest, ACopyWhoseGameArchiveIsGoneIsDeleted) {
  TempDir game;
  TempDir fast;
  write_file(fast / "data.arc", archive_with("a.png", "stale"));
  TestEngine t(game.path());
  t.engine.sources->fast_folder = fast.path();
  // No data.arc exists in the game folder, so the copy has nothing to match.
  refresh_archive_copy(t.engine, "data");
  EXPECT_FALSE(test::file_exists(fast / "data.arc"));
}

TEST(FastFolderTest, AFastFolderOnTheGameDriveOnlyReceivesWrittenFiles) {
  TempDir game;
  // The file uses CR LF and holds a comment line and a blank line. Its first meaningful line is
  // the relative "fast"; the next two are read later by fast_folder_read_second.
  write_file(game / "fastread.inf",
             "; fast folder\r\n\r\nfast ; same drive\r\nscripts\r\nedit %fn%\r\n");
  write_file(game / "data.arc", archive_with("a.png", "game"));
  TestEngine t(game.path());
  sources_register_startup(t.engine);
  EXPECT_TRUE(host_is_dir(game / "fast/savedata"));
  // On the same file system no base folder is set, so reading is not redirected.
  EXPECT_TRUE(t.engine.sources->base_folder.empty());
  EXPECT_FALSE(test::file_exists(game / "fast/data.arc"));  // no archive copies
  const FastFolderExtras extras = fast_folder_read_second(t.engine);
  // The backslash in the written name becomes a path below the fast folder's savedata.
  EXPECT_EQ(*writable_path(t.engine, "savedata\\vostel_0001.sav"),
            game / "fast/savedata/vostel_0001.sav");
  EXPECT_EQ(extras.script_source_folder, "scripts");
  EXPECT_EQ(extras.editor_command, "edit %fn%");
}

TEST(FastFolderTest, AFastFolderOnAnotherDriveHoldsArchiveCopiesThatAreFoundFirst) {
  TempDir game;
  // A fast folder on another device is needed, so the test skips when /dev/shm is missing or
  // shares the game's device.
  if (host_same_device(game.path(), "/dev/shm") || !host_is_dir("/dev/shm")) {
    GTEST_SKIP() << "needs a second file system (/dev/shm)";
  }
  // The process id keeps parallel runs apart; the folder is removed again at the end.
  const std::string fast = "/dev/shm/vostel-fast-" + std::to_string(::getpid());
  write_file(game / "fastread.txt", fast + "\n");
  write_file(game / "data.arc", archive_with("a.png", "game"));
  TestEngine t(game.path());
  sources_register_startup(t.engine);
  EXPECT_EQ(t.engine.sources->base_folder, fast);
  // a.png is found in the copy in the fast folder, not in the game folder's data.arc.
  EXPECT_EQ(*source_locate(t.engine, "a.png"), fast + "/data.arc");
  EXPECT_EQ(*writable_path(t.engine, "debugout.log"), fast + "/debugout.log");
  test::remove_all(fast);
}

TEST(FastFolderTest, ReleaseModeIgnoresTheFastFolderFile) {
  TempDir game;
  write_file(game / "fastread.inf", "fast\n");
  // Here the game holds fastdata.arc with start.mjo, and release_mode reports true for this setup.
  write_file(game / "fastdata.arc", archive_with("start.mjo", "x"));
  TestEngine t(game.path());
  sources_register_startup(t.engine);
  EXPECT_TRUE(release_mode(t.engine));
  // No status is shown and no fast folder is created.
  EXPECT_EQ(t.platform.status_show_count(), 0);
  EXPECT_FALSE(host_is_dir(game / "fast"));
}

}  // namespace
}  // namespace vostel
