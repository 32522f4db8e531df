// The main window's built-in, set_desktop_wallpaper, in a game run by the real program.
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;

TEST(MainWindowBuiltinTest, TheWallpaperCannotBeSetAndSaysSo) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.i 2
  push.s "wall.bmp"
  sys set_desktop_wallpaper 2
  push.s "status"
  sysp debugout 2
  sysp system_end 0
)");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 0) << game.boxes();
  // The status of a desktop that did not take the picture.
  EXPECT_EQ(game.log_texts(), "status 4 \n");
  EXPECT_EQ(game.boxes(), "");
}

}  // namespace
}  // namespace vostel
