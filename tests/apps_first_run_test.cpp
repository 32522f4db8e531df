// What a new user meets first: a game folder that is not one, said as such before any window,
// and the error that ends a headless run said on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::run_program;
using test::ScopedEnv;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs vostel through the shell so that standard error is caught as well.
int run_with_errors(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv{"-c", "\"$0\" \"$@\" 2>&1", VOSTEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program("/bin/sh", argv, out);
}

TEST(VostelFirstRunTest, AMistypedFolderIsSaidAsSuchEvenWithoutADisplay) {
  TempDir dir;
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv video("SDL_VIDEODRIVER", nullptr);
  std::string out;
  EXPECT_EQ(run_with_errors({dir / "no-such-game"}, &out), 1);
  EXPECT_THAT(out, HasSubstr("is not a folder"));
  EXPECT_THAT(out, Not(HasSubstr("window")));
}

TEST(VostelFirstRunTest, AHeadlessErrorBoxIsSaidOnStandardError) {
  TempDir game;  // a folder without the environment file
  ScopedEnv registry("VOSTEL_REGISTRY_ROOT", (game / "registry").c_str());
  std::string out;
  EXPECT_EQ(run_with_errors({"--headless", "--virtual-clock", game.path()}, &out), 255);
  EXPECT_THAT(out, HasSubstr("起動に必要なファイルが不足しています。"));
}

}  // namespace
}  // namespace vostel
