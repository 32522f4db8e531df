// Programs started for the game's author (the editor, the script compiler) really start: each
// argument arrives whole, without a shell in between, in the folder asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

// Waits (up to 20 s) for a file the started program writes last; its text, or "" when it never
// came.
std::string wait_for_file(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (test::file_exists(path)) return test::read_file(path);
    ::usleep(50 * 1000);
  }
  return std::string();
}

TEST(PosixLaunchTest, ArgumentsArriveWholeInTheFolderAskedFor) {
  test::TempDir dir;
  const std::string folder = dir / "my src";
  const std::string program = folder + "/VostelCompile.exe";
  // Writes where it runs and what it got, one argument a line, then renames the result into
  // place so that it is never read half written.
  test::write_file(program,
                   "#!/bin/sh\n"
                   "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > got.tmp\n"
                   "mv got.tmp got.txt\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const std::string odd = folder + "/a \"b\" $(touch x) %line%.txt";
  ASSERT_TRUE(PosixServices::launch(program, {"/f", "", "/s" + odd}, folder + "/"));
  const std::string got = wait_for_file(folder + "/got.txt");
  EXPECT_EQ(got, folder + "\n[/f]\n[]\n[/s" + odd + "]\n");
  EXPECT_FALSE(test::file_exists(folder + "/x"));
}

TEST(PosixLaunchTest, AMissingProgramStartsNothing) {
  test::TempDir dir;
  EXPECT_FALSE(PosixServices::launch(dir / "VostelCompile.exe", {}, dir.path()));
  EXPECT_FALSE(PosixServices::launch(dir / "a", {}, dir / "missing folder"));
}

}  // namespace
}  // namespace vostel
