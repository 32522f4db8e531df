// The real program in a window on a real X server: the menu strip above the game picture, a
// click that reaches the script, the full-screen key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using test::run_program;
using test::ScopedEnv;
using test::TempDir;
using ::testing::HasSubstr;

// A window dump as xwd writes it (24-bit visual, 32 bits a pixel), read into RGB.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int32_t x, int32_t y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};

uint32_t be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

int mask_shift(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::optional<Picture> read_xwd(const std::string& bytes) {
  if (bytes.size() < 100) return std::nullopt;
  const uint32_t header_size = be32(bytes, 0);
  const uint32_t width = be32(bytes, 16);
  const uint32_t height = be32(bytes, 20);
  const uint32_t byte_order = be32(bytes, 28);  // 0: least significant byte first
  const uint32_t bits_per_pixel = be32(bytes, 44);
  const uint32_t bytes_per_line = be32(bytes, 48);
  const uint32_t masks[3] = {be32(bytes, 56), be32(bytes, 60), be32(bytes, 64)};
  const uint32_t colors = be32(bytes, 76);
  const size_t data = header_size + static_cast<size_t>(colors) * 12;
  if (bits_per_pixel != 32 || bytes.size() < data + static_cast<size_t>(bytes_per_line) * height) {
    return std::nullopt;
  }
  Picture p;
  p.width = static_cast<int32_t>(width);
  p.height = static_cast<int32_t>(height);
  p.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = data + static_cast<size_t>(y) * bytes_per_line + x * 4;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
        v |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
      }
      for (const uint32_t mask : masks) {
        p.rgb.push_back(static_cast<uint8_t>((v & mask) >> mask_shift(mask)));
      }
    }
  }
  return p;
}

// A shell script for run_program("/bin/sh", {"-c", script, "sh", program, game folder, window
// title, scratch folder}): a server of its own, with a window manager that gives full screen as a
// desktop would. Then the game starts in a
// window and is found by its title ($win, its process $pid), and `actions` run. Exit codes: 98
// no server, 99 no window; else what `actions` end with.
std::string x_session(const std::string& actions) {
  return test::xvfb_script_start("800x600x24") +
         std::string(
             "openbox --sm-disable >/dev/null 2>&1 & wmpid=$!\n"
             "trap 'kill $wmpid $xpid 2>/dev/null; wait $xpid 2>/dev/null' EXIT\n"
             // A window mapped while the manager is still starting may never be shown, and the game
             // would wait for it forever: start the game once the manager has announced itself.
             "for i in $(seq 400); do\n"
             "  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break\n"
             "  sleep 0.05\n"
             "done\n"
             "\"$1\" --exit-after 30000 \"$2\" & pid=$!\n"
             "win=\n"
             "for i in $(seq 400); do\n"
             "  for id in $(xdotool search --name . 2>/dev/null); do\n"
             "    [ \"$(xdotool getwindowname $id)\" = \"$3\" ] && win=$id\n"
             "  done\n"
             "  [ -n \"$win\" ] && break\n"
             "  kill -0 $pid 2>/dev/null || exit 99\n"
             "  sleep 0.05\n"
             "done\n"
             "[ -n \"$win\" ] || { kill $pid; exit 99; }\n") +
         actions;
}

bool x_tools_missing() {
  return run_program("/bin/sh", {"-c",
                                 "command -v Xvfb && command -v xdotool && command -v xwd && "
                                 "command -v openbox && command -v xprop"}) != 0;
}

// The real window back end, software-drawn so that xwd can read the window, with no sound
// hardware (the engine would warn in a box over the picture).
struct XEnvironment {
  ScopedEnv video{"SDL_VIDEODRIVER", nullptr};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  ScopedEnv software{"VOSTEL_SOFTWARE_RENDER", "1"};
};

TEST(VostelWindowTest, TheMenuStripAClickAndTheFullScreenKeyOnAnXServer) {
  if (x_tools_missing()) GTEST_SKIP() << "Xvfb, xdotool, xwd, xprop or openbox is not installed";
  XEnvironment x;
  GameFolder game("TITLEBAR vostel|window\nCLIENT_WIDTH 320\nCLIENT_HEIGHT 240\n");
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  sys click_wait 0
  push.s "click"
  sysp debugout 2
  jmp main
)");
  ScopedEnv registry("VOSTEL_REGISTRY_ROOT", (game.dir / "registry").c_str());
  TempDir scratch;
  // Once the first frames are drawn: dump the window, click into the picture and wait for the
  // script to say so, press F4 and wait for the window to cover the screen, dump it again, end the
  // game with SIGTERM. Exit codes: 97 the click never arrived, 96 full screen never came; else the
  // game's own.
  const std::string script = x_session(
      "sleep 3\n"
      "xwd -silent -id $win -out \"$4/window.xwd\"\n"
      "xdotool getwindowgeometry $win > \"$4/geometry-window\"\n"
      "xdotool mousemove --window $win 100 120 click 1\n"
      "for i in $(seq 200); do\n"
      "  grep -q click \"$2/debugout.log\" 2>/dev/null && break\n"
      "  sleep 0.05\n"
      "done\n"
      "grep -q click \"$2/debugout.log\" 2>/dev/null || { kill $pid; exit 97; }\n"
      "xdotool mousemove --window $win 100 120\n"
      "xdotool windowfocus --sync $win 2>/dev/null\n"
      "xdotool key --clearmodifiers F4\n"
      "full=0\n"
      "for i in $(seq 200); do\n"
      "  xdotool getwindowgeometry $win > \"$4/geometry-full\"\n"
      "  grep -q '800x600' \"$4/geometry-full\" && { full=1; break; }\n"
      "  sleep 0.05\n"
      "done\n"
      "[ $full = 1 ] || { kill $pid; exit 96; }\n"
      "sleep 0.5\n"
      "xwd -silent -id $win -out \"$4/full.xwd\"\n"
      "kill -TERM $pid\n"
      "wait $pid\n");
  const int rc = run_program("/bin/sh", {"-c", script, "sh", VOSTEL_BINARY, game.dir.path(),
                                         "vostel window", scratch.path()});
  ASSERT_EQ(rc, 0) << test::read_file(scratch / "xvfb.log")
                   << test::read_file(scratch / "geometry-window")
                   << test::read_file(scratch / "geometry-full");
  // The window is the picture and the strip above it.
  EXPECT_THAT(test::read_file(scratch / "geometry-window"), HasSubstr("320x262"));
  const std::optional<Picture> shot = read_xwd(test::read_file(scratch / "window.xwd"));
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 320);
  ASSERT_EQ(shot->height, 262);
  // The strip: light, with darker text on it; below it the game's black picture.
  int light = 0;
  int dark = 0;
  for (int32_t y = 0; y < 22; ++y) {
    for (int32_t x = 0; x < shot->width; ++x) {
      const uint8_t* p = shot->at(x, y);
      light += p[0] > 180 && p[1] > 180 && p[2] > 180 ? 1 : 0;
      dark += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(light, 320 * 22 / 2);
  EXPECT_GT(dark, 50);  // the menu's texts
  for (const int32_t y : {22, 100, 261}) {
    const uint8_t* p = shot->at(160, y);
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "row " << y;
  }
  // The click reached the script as a decide press.
  EXPECT_EQ(game.log_texts(), "click 1 \n");
  // Full screen: the picture fills the screen, and the strip hides until the pointer touches
  // the top edge.
  const std::optional<Picture> full = read_xwd(test::read_file(scratch / "full.xwd"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 800);
  EXPECT_EQ(full->height, 600);
  const uint8_t* top = full->at(400, 5);
  EXPECT_LT(top[0] + top[1] + top[2], 30);
  // The run ended in order in full screen.
  EXPECT_THAT(game.settings(), HasSubstr("WinStat=1"));
}

// The sound settings from the window's menu: F10 opens the first menu, its access key V the
// dialog, which is drawn over the game picture with its track bars.
TEST(VostelWindowTest, TheSoundSettingsOpenFromTheMenuOverTheGame) {
  if (x_tools_missing()) GTEST_SKIP() << "Xvfb, xdotool, xwd, xprop or openbox is not installed";
  XEnvironment x;
  GameFolder game("TITLEBAR vostel|dialog\nCLIENT_WIDTH 640\nCLIENT_HEIGHT 480\n");
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.i 60000
  sysp time_wait 1
  ret
)");
  ScopedEnv registry("VOSTEL_REGISTRY_ROOT", (game.dir / "registry").c_str());
  TempDir scratch;
  const std::string script = x_session(
      "sleep 2\n"
      "xdotool windowfocus --sync $win 2>/dev/null\n"
      "xdotool key --clearmodifiers F10\n"
      "sleep 1\n"
      "xdotool key --clearmodifiers v\n"
      "sleep 2\n"
      "xwd -silent -id $win -out \"$4/dialog.xwd\"\n"
      "kill -KILL $pid\n"
      "wait $pid 2>/dev/null\n"
      "exit 0\n");
  const int rc = run_program("/bin/sh", {"-c", script, "sh", VOSTEL_BINARY, game.dir.path(),
                                         "vostel dialog", scratch.path()});
  ASSERT_EQ(rc, 0) << test::read_file(scratch / "xvfb.log");
  const std::optional<Picture> shot = read_xwd(test::read_file(scratch / "dialog.xwd"));
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 640);
  // The dialog, 327 x 250 pixels of client area, is centred over the black picture: its face
  // colour fills most of the middle, and its upper part holds three track bars, each a band of
  // rows with its blue grab.
  int face = 0;
  int bands = 0;
  bool in_band = false;
  for (int32_t y = 120; y < 420; ++y) {
    bool blue = false;
    for (int32_t x = 200; x < 440; ++x) {
      const uint8_t* p = shot->at(x, y);
      face += p[0] == 0xF0 && p[1] == 0xF0 && p[2] == 0xF0 ? 1 : 0;
      blue = blue || (y < 250 && p[2] > p[0] + 60);
    }
    bands += blue && !in_band ? 1 : 0;
    in_band = blue;
  }
  EXPECT_GT(face, 240 * 300 / 3);
  EXPECT_EQ(bands, 3);
}

}  // namespace
}  // namespace vostel
