// The remover's window: the main dialog as the user sees it, with its picture centred in the
// square of the client height and its buttons in their column, under SDL's dummy driver and on a
// real X server when Xvfb is there.
#include <gtest/gtest.h>

#include <string>

#include "platform/form.h"
#include "remover/remover.h"
#include "remover/remover_home.h"
#include "support/xvfb.h"

namespace vostel {
namespace {

using test::RemoverHome;

struct Picture {
  int w = 0;
  int h = 0;
  std::string rgb;
  bool is(int x, int y, const uint8_t* bgr) const {
    const size_t at = (static_cast<size_t>(y) * w + x) * 3;
    return static_cast<uint8_t>(rgb[at]) == bgr[2] && static_cast<uint8_t>(rgb[at + 1]) == bgr[1] &&
           static_cast<uint8_t>(rgb[at + 2]) == bgr[0];
  }
  int count_unlike(const Rect& r, const uint8_t* bgr) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) n += is(x, y, bgr) ? 0 : 1;
    }
    return n;
  }
};

Picture read_ppm(const std::string& path) {
  const std::string bytes = test::read_file(path);
  Picture p;
  int max = 0;
  int used = 0;
  if (std::sscanf(bytes.c_str(), "P6\n%d %d\n%d\n%n", &p.w, &p.h, &max, &used) != 3 || max != 255 ||
      p.w <= 0 || p.h <= 0) {
    return {};
  }
  p.rgb = bytes.substr(static_cast<size_t>(used));
  if (p.rgb.size() != static_cast<size_t>(p.w) * p.h * 3) return {};
  return p;
}

// The main dialog with two buttons, as the screenshot shows it.
void expect_main_dialog(const std::string& shot_path) {
  const Picture shot = read_ppm(shot_path);
  ASSERT_EQ(shot.w, form_pixels(kMainWidth));
  ASSERT_EQ(shot.h, form_pixels(kMainHeight));
  // 40 x 30 centred in the square of the client height at the left edge.
  const Rect picture{(shot.h - 40) / 2, (shot.h - 30) / 2, 40, 30};
  EXPECT_EQ(shot.count_unlike(picture, RemoverHome::kPictureBgr), 0);
  EXPECT_FALSE(shot.is(picture.x - 1, picture.y, RemoverHome::kPictureBgr));
  EXPECT_TRUE(shot.is(4, 4, kFormFaceBgr));
  for (const int y : {145, 160}) {  // アンインストール, 中止
    const Rect button{form_pixels(kButtonX), form_pixels(y), form_pixels(kButtonWidth),
                      form_pixels(kButtonHeight)};
    EXPECT_GT(shot.count_unlike(button, kFormFaceBgr), button.w * button.h / 2) << y;
  }
  // Nothing where the read-me button would be.
  EXPECT_EQ(shot.count_unlike({form_pixels(kButtonX), form_pixels(130), form_pixels(kButtonWidth),
                               form_pixels(kButtonHeight)},
                              kFormFaceBgr),
            0);
}

TEST(RemoverWindowTest, TheMainDialogShowsUnderTheDummyVideoDriver) {
  RemoverHome home;
  test::ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  const std::string game = home.game("Game", "TITLEBAR 雪\n[delfiles]\n*.*\n-\n");
  const auto run = home.run({"--screenshot", home.dir / "shot.ppm", game});
  EXPECT_EQ(run.code, 0) << run.err;
  expect_main_dialog(home.dir / "shot.ppm");
  EXPECT_TRUE(test::file_exists(game + "/install.env"));  // cancelled: nothing removed
}

TEST(RemoverWindowTest, TheMainDialogShowsOnAnXServer) {
  if (test::run_program("/bin/sh", {"-c", "command -v Xvfb"}) != 0) {
    GTEST_SKIP() << "Xvfb is not installed";
  }
  RemoverHome home;
  test::ScopedEnv video("SDL_VIDEODRIVER", nullptr);
  const std::string game = home.game("Game", "TITLEBAR 雪\n");
  const std::string script =
      test::xvfb_script_start("1024x768x24") + "\"$1\" --screenshot \"$3\" \"$2\"\n";
  EXPECT_EQ(test::run_program("/bin/sh", {"-c", script, "sh", REMOVER_BINARY, game,
                                          home.dir / "shot.ppm", home.dir.path()}),
            0)
      << test::read_file(home.dir / "xvfb.log");
  expect_main_dialog(home.dir / "shot.ppm");
}

}  // namespace
}  // namespace vostel
