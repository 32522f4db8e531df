// Saves and system data as a game sees them: the real program on tiny game folders, observed
// through the debug log, the files in savedata and the box transcript.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/atomic_file.h"
#include "persist/engine_saves.h"
#include "persist/save_format.h"
#include "shell/engine.h"
#include "support/game_folder.h"
#include "support/script_test.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using ::testing::HasSubstr;

std::vector<uint8_t> file_bytes(const std::string& path) {
  const std::string s = test::read_file(path);
  return {s.begin(), s.end()};
}

// The first pass builds two globals sharing one array, saves at a save point to slot 7 and
// loads it; the restored thread runs the save point again and then reports what it finds.
constexpr const char* kSaveAndLoad = R"(
.entry main
main:
  sysp save_enable 0
  push.i 3
  sys int_array_create 1
  stp.ia @a@GLOBAL
  load.ia @a@GLOBAL
  stp.ia @b@GLOBAL
  push.i 42
  push.i 1
  estp.i @a@GLOBAL
  push.i 2
  sys string_array_create 1
  stp.sa @names@GLOBAL
  push.s "kept"
  push.i 0
  estp.s @names@GLOBAL
  push.s "chapter 1"
  sysp save_point 1
  load.i #points@GLOBAL preinc
  pop
  load.i #points@GLOBAL
  push.i 1
  eq.i
  jf restored
  push.i 7
  sysp save 1
  push.i 99
  stp.i @changed@GLOBAL
  push.i 7
  sysp load 1
  push.s "not reached"
  sysp debugout 1
  ret
restored:
  push.i 5
  push.i 2
  estp.i @b@GLOBAL
  push.i 1
  load.elem.s @names@GLOBAL
  push.i 0
  load.elem.s @names@GLOBAL
  load.i @changed@GLOBAL
  push.i 2
  load.elem.i @a@GLOBAL
  push.i 1
  load.elem.i @a@GLOBAL
  sys save_text 0
  push.s "restored"
  sysp debugout 7
  push.i -1
  sysp save 1
  sysp system_end 0
)";

TEST(SavesTest, ALoadContinuesAtTheSavePointWithValuesAndSharingIntact) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + kSaveAndLoad);
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  // Element 2 was set through @b: @a is the same array after the load. @changed, set after the
  // save point, is gone; the unset text element is an empty text.
  EXPECT_THAT(game.log_texts(), HasSubstr("restored chapter 1 42 5 0 kept  \n"));
  EXPECT_THAT(game.log_texts(), ::testing::Not(HasSubstr("not reached")));
  const std::string slot = game.dir / "savedata/vostel_0007.sav";
  const std::vector<uint8_t> file = file_bytes(slot);
  const std::optional<SaveImage> image = save_parse(file);
  ASSERT_TRUE(image);
  // One frame, the globals, no thread variables, the frame's argument count and the text
  // argument of save_point on the stack;
  // the shared array stored once: array 24 + 12, text array 24 + 8 and its texts 12 + 5, 12 + 1,
  // the argument 12 + 10.
  const size_t globals = image->values.globals.size();
  EXPECT_EQ(globals, 3u);
  EXPECT_EQ(image->values.stack.size(), 2u);
  EXPECT_EQ(file.size(), kSaveHeaderSize + 168 + 16 * (globals + 2) + 36 + 32 + 17 + 13 + 22);
  EXPECT_EQ(image->header.text, "chapter 1");
  // Right after the load, saving to slot -1 writes nothing.
  EXPECT_FALSE(std::filesystem::exists(game.dir / "savedata/vostel_last.sav"));
  EXPECT_EQ(game.boxes(), "");
}

// Each damage of the slot file makes the load start the game afresh, without a box.
TEST(SavesTest, ADamagedSaveStartsTheGameAfresh) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + kSaveAndLoad);
  ASSERT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  const std::string slot = game.dir / "savedata/vostel_0007.sav";
  const std::vector<uint8_t> good = file_bytes(slot);
  GameFolder loader;
  loader.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  load.i #passes@GLOBAL preinc
  push.s "pass"
  sysp debugout 2
  load.i #passes@GLOBAL
  push.i 1
  eq.i
  jf done
  push.i 7
  sysp load 1
  ret
done:
  sysp system_end 0
)");
  std::vector<uint8_t> renamed = good;
  renamed[kSaveHeaderSize] = 'X';  // a module that does not exist
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(good.begin(), good.begin() + 100),
      std::vector<uint8_t>(good.begin(), good.end() - 1),
      renamed,
  };
  for (const auto& bytes : damaged) {
    std::filesystem::create_directories(loader.dir / "savedata");
    test::write_file(loader.dir / "savedata/vostel_0007.sav",
                     std::string(bytes.begin(), bytes.end()));
    std::filesystem::remove(loader.dir / "debugout.log");
    std::filesystem::remove(loader.dir / "savedata/vostel_system.mss");
    EXPECT_EQ(loader.run({"--exit-after", "5000"}), 0) << loader.boxes();
    EXPECT_THAT(loader.log_texts(), HasSubstr("pass 1 \n"));
    EXPECT_THAT(loader.log_texts(), HasSubstr("pass 2 \n"));
    EXPECT_EQ(loader.boxes(), "");
  }
}

TEST(SavesTest, FlagsAndPersistentVariablesSurviveARestart) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  load.i #runs@GLOBAL preinc
  pop
  push.s "CG01"
  sys eternal_flag_check 1
  push.s "ev09"
  sys eternal_flag_check 1
  load.i #runs@GLOBAL
  push.s "run"
  sysp debugout 4
  push.s "cg01.png"
  sysp eternal_flag_set 1
  sysp system_end 0
)");
  ASSERT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  ASSERT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  EXPECT_THAT(game.log_texts(), HasSubstr("run 1 0 0 \nrun 2 0 1 \n"));
  // A damaged file clears everything it held.
  test::write_file(game.dir / "savedata/vostel_system.mss", std::string(40024, 'x'));
  ASSERT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  EXPECT_THAT(game.log_texts(), HasSubstr("run 1 0 0 \n"));
}

TEST(SavesTest, TheTenThousandAndFirstFlagIsRefused) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.i 0
  stp.i @i@GLOBAL
loop:
  load.i @i@GLOBAL
  push.i 10000
  lt.i
  jf full
  load.i @i@GLOBAL
  sys str_from_int 1
  push.s "f"
  add.s
  sysp eternal_flag_set 1
  load.i @i@GLOBAL preinc
  pop
  jmp loop
full:
  push.i 0
  sys str_from_int 1
  push.s "f"
  add.s
  sys eternal_flag_set 1
  push.s "another"
  sys eternal_flag_set 1
  push.s "flags"
  sysp debugout 3
  sysp system_end 0
)");
  ASSERT_EQ(game.run({"--exit-after", "20000"}), 0) << game.boxes();
  EXPECT_THAT(game.log_texts(), HasSubstr("flags -1 0 \n"));
}

TEST(SavesTest, NamedSavesAndLoadsGoThroughTheFileDialog) {
  test::ScriptGame g;
  g.prepare_sources();
  const std::string path = g.dir / "named.sav";
  g.platform.queue_file_dialog_answer(path);
  EXPECT_EQ(named_save(g.engine), 0);
  const std::vector<uint8_t> written = file_bytes(path);
  EXPECT_TRUE(save_magic_matches(written));
  // A file that cannot be written is reported and leaves nothing behind.
  g.platform.queue_file_dialog_answer(path + "/inside.sav");
  EXPECT_EQ(named_save(g.engine), -1);
  EXPECT_THAT(g.box_texts(), HasSubstr("ファイルの書き込みでエラーが発生しました"));
  EXPECT_EQ(file_bytes(path), written);
  // Names the engine's buffers cannot hold, Cancel, and a file that is not a save.
  g.platform.queue_file_dialog_answer(g.dir / std::string(200, 'x'));
  EXPECT_EQ(named_save(g.engine), -1);
  EXPECT_THAT(g.box_texts(), HasSubstr("ファイル名が長すぎます"));
  g.platform.queue_file_dialog_answer(std::nullopt);
  EXPECT_EQ(named_load(g.engine), -1);
  test::write_file(g.dir / "other.sav", "not a save");
  g.platform.queue_file_dialog_answer(g.dir / "other.sav");
  EXPECT_EQ(named_load(g.engine), -1);
  EXPECT_NE(g.engine.interp.turn_end, kTurnLoad);
  // A save is taken: the run cycle ends with the load of that file.
  g.platform.queue_file_dialog_answer(path);
  EXPECT_EQ(named_load(g.engine), 0);
  EXPECT_EQ(g.engine.interp.turn_end, kTurnLoad);
  EXPECT_EQ(g.engine.saves->load_path, path);
}

// A save being written when the process is killed leaves the previous one whole: the child
// writes the file as the engine does, over and over, and is killed at a random moment.
TEST(SavesTest, AKilledWriteNeverDamagesThePreviousSave) {
  test::TempDir dir;
  const std::string path = dir / "vostel_0001.sav";
  std::vector<std::vector<uint8_t>> versions;
  for (int n = 0; n < 3; ++n) {
    SaveHeader header;
    header.text = "version " + std::to_string(n);
    std::vector<ScriptValue> none;
    std::vector<SaveFrame> frames(1);
    frames[0].module = "START.MJO";
    SaveThumbnail thumb{64, 48 + n, std::vector<uint8_t>(64 * static_cast<size_t>(48 + n) * 3, 9)};
    versions.push_back(save_file_bytes(header, thumb, frames, {none, none, none}));
  }
  ASSERT_TRUE(write_file_atomic(path, versions[0]));
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (size_t n = 1;; ++n) write_file_atomic(path, versions[n % versions.size()]);
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::vector<uint8_t> now = file_bytes(path);
    ASSERT_TRUE(save_parse(now)) << "round " << round;
    ASSERT_TRUE(now == versions[0] || now == versions[1] || now == versions[2]);
  }
}

}  // namespace
}  // namespace vostel
