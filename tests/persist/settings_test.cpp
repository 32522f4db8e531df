/*
 * Tests the persistent settings store: a key-value file under a root taken from
 * VOSTEL_REGISTRY_ROOT, at a path built from the environment's REG_GLOBAL and REG_LOCAL entries.
 * Values go in and out through the get and set calls, while settings_read_user,
 * settings_read_startup and settings_store_end copy groups of them between the file and
 * engine.settings. Each test sets the root through a scoped variable before the engine is made, so
 * every store lands in its own temporary folder.
 */
#include "persist/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/encoding.h"
#include "common/host_path.h"
#include "resource/environment.h"
#include "support/scoped_env.h"
#include "support/test_engine.h"

namespace vostel {
namespace {

using test::TempDir;
using test::TestEngine;

TEST(SettingsTest, AMissingKeyGivesDefaultsAndTheFirstWriteCreatesIt) {
  TempDir game;
  TempDir registry;
  const test::ScopedEnv root("VOSTEL_REGISTRY_ROOT", registry.path());
  TestEngine t(game.path());
  env_load_text(t.engine, "REG_GLOBAL Maker\nREG_LOCAL Game|One\nMUSICVOL 300\n");
  // The '|' in REG_LOCAL becomes a space in the folder name, so "Game|One" gives "Game One".
  EXPECT_EQ(*settings_file_path(t.engine), registry / "Software/Maker/Game One/values");
  EXPECT_EQ(settings_get_int(t.engine, "NANIDO", 0), 0);
  std::string editor;
  // A missing string returns -1 and still fills the output with the given default.
  EXPECT_EQ(settings_get_string(t.engine, "Editor", "none", 260, editor), -1);
  EXPECT_EQ(editor, "none");
  settings_read_user(t.engine);
  EXPECT_EQ(t.engine.settings->music_volume, 300);  // the environment's default
  EXPECT_EQ(settings_set_int(t.engine, "MusicVolume", 120), 0);
  EXPECT_EQ(settings_set_string(t.engine, "Editor", "edit %fn% \\ =x", true), 0);
  EXPECT_EQ(settings_get_int(t.engine, "musicvolume", 0), 120);  // names ignore case
  EXPECT_EQ(settings_get_string(t.engine, "EDITOR", "none", 260, editor), 0);
  EXPECT_EQ(editor, "edit %fn% \\ =x");
  settings_read_user(t.engine);
  EXPECT_EQ(t.engine.settings->music_volume, 120);
  // Japanese names and values are kept as text of the user's encoding.
  const std::string name = utf8_to_cp932("名前").value();
  EXPECT_EQ(settings_set_string(t.engine, name, utf8_to_cp932("値\n二行").value()), 0);
  std::string value;
  EXPECT_EQ(settings_get_string(t.engine, name, "", 512, value), 0);
  EXPECT_EQ(cp932_to_utf8_lossy(value), "値\n二行");
  // The value's line break is stored escaped as "\n", so every entry stays on one line of the
  // file.
  EXPECT_THAT(test::read_file(registry / "Software/Maker/Game One/values"),
              ::testing::HasSubstr("名前=値\\n二行\n"));
}

TEST(SettingsTest, StartupValuesAreClampedAndWinStatIsResetAtOnce) {
  TempDir game;
  TempDir registry;
  const test::ScopedEnv root("VOSTEL_REGISTRY_ROOT", registry.path());
  // A stored NANIDO is clamped into 0..4 (9 gives 4, -3 gives 0), a non-numeric GameSpeed reads as
  // 0, and a missing one defaults to 1.
  const std::pair<const char*, std::pair<int32_t, int32_t>> cases[] = {
      // stored NANIDO / GameSpeed -> read NANIDO / GameSpeed
      {"NANIDO=9\nGameSpeed=abc\n", {4, 0}},
      {"NANIDO=-3\nGameSpeed=2\n", {0, 2}},
      {"", {0, 1}},
  };
  for (const auto& [stored, expected] : cases) {
    TestEngine t(game.path());
    const std::string file = *settings_file_path(t.engine);
    // Each case overwrites the whole file, and an over-long Editor value is appended to test the
    // 511-byte limit.
    test::write_file(file,
                     std::string(stored) + "WinStat=1\nEditor=" + std::string(600, 'e') + "\n");
    settings_read_startup(t.engine);
    EXPECT_EQ(t.engine.settings->nanido, expected.first) << stored;
    EXPECT_EQ(t.engine.settings->game_speed, expected.second) << stored;
    EXPECT_EQ(t.engine.settings->win_stat, 1);
    EXPECT_EQ(settings_get_int(t.engine, "WinStat", 5), 0);  // a crash now starts windowed
    EXPECT_EQ(t.engine.settings->editor, "none");            // stored value longer than 511 bytes
    EXPECT_EQ(t.engine.settings->src_folder, "scenario\\snr");
  }
}

TEST(SettingsTest, TheEndStoreWritesItsValuesInOrder) {
  TempDir game;
  TempDir registry;
  const test::ScopedEnv root("VOSTEL_REGISTRY_ROOT", registry.path());
  TestEngine t(game.path());
  t.engine.settings->nanido = 3;
  settings_set_int(t.engine, "AbnormalTerminateFlg", 1);
  // AbnormalTerminateFlg, set to 1 above, is written back as 0 and comes first, ahead of the other
  // end-of-run values.
  settings_store_end(t.engine, 10, 20);
  const auto values = settings_parse_file(test::read_file(*settings_file_path(t.engine)));
  std::vector<std::string> names;
  for (const auto& [n, v] : values) names.push_back(n + "=" + v);
  EXPECT_THAT(names, ::testing::ElementsAre("AbnormalTerminateFlg=0", "WinStat=0", "NANIDO=3",
                                            "GameSpeed=1", "TOPMOST=0", "FullScFreq=0",
                                            "FullScBits=0", "WinPosX=10", "WinPosY=20"));
  // In full screen the window position is left as stored and WinStat is written as 1.
  t.engine.settings->fullscreen = true;
  settings_store_end(t.engine, 99, 99);
  EXPECT_EQ(settings_get_int(t.engine, "WinPosX", 0), 10);  // not written in full screen
  EXPECT_EQ(settings_get_int(t.engine, "WinStat", 0), 1);
}

TEST(SettingsTest, AProcessKilledWhileWritingLeavesTheFileWhole) {
  TempDir game;
  TempDir registry;
  const test::ScopedEnv root("VOSTEL_REGISTRY_ROOT", registry.path());
  TestEngine t(game.path());
  const std::string file = *settings_file_path(t.engine);
  settings_set_int(t.engine, "Counter", 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    // Writes as fast as it can until it is killed; says so once both values are on disk, so a
    // slow machine cannot kill it before it has written anything.
    for (int i = 1;; ++i) {
      settings_set_int(t.engine, "Counter", i);
      // The padding length changes on every pass, cycling through 0..3999 bytes, so each write
      // gives the file a different size.
      settings_set_string(t.engine, "Padding", std::string(static_cast<size_t>(i % 4000), 'p'));
      if (i == 1) {
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::close(ready[1]);
      }
    }
  }
  ::close(ready[1]);
  char byte = 0;
  // The read blocks until the child's first byte, then the pause lets it loop for about 100 ms so
  // the kill lands in the middle of its writing.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::usleep(100 * 1000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const std::string text = test::read_file(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');  // a whole file: every line ended
  // Both keys, Counter and Padding, must parse from whatever file the killed writer left.
  EXPECT_EQ(settings_parse_file(text).size(), 2u);
  EXPECT_GT(settings_get_int(t.engine, "Counter", -1), 0);
  // No temporary file is left that could be mistaken for the settings.
  for (const auto& e : host_list_dir(file.substr(0, file.rfind('/')))) {
    // Only the settings file itself and names starting with ".values." are accepted; anything else
    // in the folder fails the test.
    EXPECT_TRUE(e.name == "values" || e.name.rfind(".values.", 0) == 0) << e.name;
  }
}

}  // namespace
}  // namespace vostel
