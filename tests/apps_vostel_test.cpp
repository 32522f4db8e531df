// The vostel program as a player or a script sees it: its command line and exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::run_program;
using test::TempDir;
using ::testing::HasSubstr;

TEST(VostelProgramTest, HelpAndBadCommandLines) {
  std::string out;
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--help"}, &out), 0);
  for (const char* option : {"--headless", "--virtual-clock", "--input", "--on-error",
                             "--box-log", "--audio-out", "--frames-dir", "--exit-after",
                             "--fullscreen", "--scale", "--mute", "--save-dir", "--text-log",
                             "/DEBUG:"}) {
    EXPECT_THAT(out, HasSubstr(option));
  }
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--bogus"}), 2);
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--on-error", "sometimes"}), 2);
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--virtual-clock"}), 2);
}

TEST(VostelProgramTest, HeadlessRunsEndByCloseOrByTheClock) {
  TempDir game;
  test::write_file(game / "data/a.png", "x");
  test::write_file(game / "close.txt", "500 close\n");
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--virtual-clock", "--exit-after", "2000",
                                        "--input", game / "close.txt", game.path()}),
            0);
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--virtual-clock", "--exit-after", "200",
                                        "--frames-dir", game / "frames", game.path()}),
            124);
  EXPECT_TRUE(test::file_exists(game / "frames/frame-000001.png"));
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", game / "missing"}), 1);
}

TEST(VostelProgramTest, ADuplicateDataFileCancelledEndsWith255) {
  TempDir game;
  test::write_file(game / "data/a/x.png", "1");
  test::write_file(game / "data/b/x.png", "2");
  EXPECT_EQ(run_program(VOSTEL_BINARY, {"--headless", "--virtual-clock", "--box-log",
                                        game / "boxes.jsonl", game.path()}),
            255);
  EXPECT_THAT(test::read_file(game / "boxes.jsonl"), HasSubstr("に存在します"));
}

}  // namespace
}  // namespace vostel
