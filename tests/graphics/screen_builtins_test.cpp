// The screen as a game sees it on the headless platform: frames locked and unlocked, the screen
// shift in the shown picture, full screen in the display mode the settings chose, and captures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/host_path.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "persist/settings.h"
#include "resource/environment.h"
#include "shell/run_cycle.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::entry_module;
using test::ScriptGame;
using ::testing::HasSubstr;

// Paints the start-up front page one colour, as the graphic operations will.
void paint_front(ScriptGame& g, uint8_t blue, uint8_t green, uint8_t red) {
  Page& front = *page_find(g.engine.graphics->pages, g.engine.graphics->screen.front);
  for (int32_t y = 0; y < front.height; ++y) {
    for (int32_t x = 0; x < front.width; ++x) {
      front.row(y)[x * 3] = blue;
      front.row(y)[x * 3 + 1] = green;
      front.row(y)[x * 3 + 2] = red;
    }
  }
  page_changed(g.engine, front.handle, {0, 0, front.width, front.height});
}

TEST(ScreenBuiltinTest, NothingIsShownWhileFramesAreLocked) {
  ScriptGame g;
  env_load_text(g.engine, "CLIENT_WIDTH 160\nCLIENT_HEIGHT 120\n");
  create_window(g.engine);
  g.module("start",
           entry_module("sysp frame_lock 0 | sys get_frontbuffer 0 | sysp invalidate_rect 1 | "
                        "push.i 500 | sysp time_wait 1 | sysp frame_unlock 0 | "
                        "sys get_frontbuffer 0 | sysp invalidate_rect 1 | "
                        "push.i 50 | sysp time_wait 1"));
  g.prepare();
  // The lock comes before the first frame and holds every frame back, the new page included.
  ASSERT_EQ(run_cycle(g.engine, 20), kTurnRun);
  EXPECT_EQ(g.platform.frames_presented(), 0u);
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  EXPECT_GT(g.platform.frames_presented(), 0u);
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScreenBuiltinTest, AShiftedPictureLeavesABlackStrip) {
  ScriptGame g;
  env_load_text(g.engine, "CLIENT_WIDTH 64\nCLIENT_HEIGHT 48\n");
  create_window(g.engine);
  paint_front(g, 0xFF, 0xFF, 0xFF);
  g.module("start", entry_module("push.i 0 | push.i -10 | sysp screen_shift 2 | push.i 20 | "
                                 "sysp time_wait 1"));
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  const std::vector<uint8_t>& frame = g.platform.last_frame();
  ASSERT_EQ(g.platform.frame_width(), 64);
  auto pixel = [&](int x, int y) { return frame[static_cast<size_t>((y * 64 + x) * 3)]; };
  for (int y : {0, 47}) {
    EXPECT_EQ(pixel(0, y), 0);
    EXPECT_EQ(pixel(9, y), 0);
    EXPECT_EQ(pixel(10, y), 0xFF);
    EXPECT_EQ(pixel(63, y), 0xFF);
  }
}

TEST(ScreenBuiltinTest, InvalidatingSomethingThatIsNoPageIsReported) {
  ScriptGame g;
  g.module("start", entry_module("push.i 777 | sysp invalidate_rect 1"));
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_THAT(g.box_texts(), HasSubstr("invalidate_rect : ページが存在しません"));
}

TEST(ScreenBuiltinTest, FullScreenTakesTheChosenDisplayModeWhenOffered) {
  struct Case {
    std::vector<DisplayMode> offered;
    int32_t freq, bits;
    std::optional<DisplayMode> taken;  // nullopt: the desktop's own mode
  };
  const DisplayMode a{640, 480, 60, 16}, b{640, 480, 75, 32}, c{800, 600, 60, 32};
  const Case cases[] = {
      {{}, 0, 0, std::nullopt}, {{c}, 0, 0, std::nullopt},  // nothing of the client size
      {{a, b, c}, 0, 0, a},                                 // any mode of the client size
      {{a, b, c}, 75, 0, b},                                // the refresh rate chosen
      {{a, b, c}, 0, 32, b},                                // the depth chosen
      {{a, b, c}, 85, 32, a},  // the chosen one is not offered: any of the size
  };
  for (const Case& k : cases) {
    HeadlessOptions options;
    options.display_modes = k.offered;
    test::TempDir dir;
    HeadlessPlatform platform(options);
    Engine engine(platform, dir.path());
    engine.settings->fullscreen_freq = k.freq;
    engine.settings->fullscreen_bits = k.bits;
    create_window(engine);
    screen_full_set(engine, true);
    EXPECT_TRUE(screen_is_full(engine));
    EXPECT_TRUE(platform.fullscreen());
    ASSERT_EQ(platform.fullscreen_mode().has_value(), k.taken.has_value()) << k.freq << k.bits;
    if (k.taken) {
      EXPECT_EQ(platform.fullscreen_mode()->refresh, k.taken->refresh);
      EXPECT_EQ(platform.fullscreen_mode()->bits, k.taken->bits);
    }
    screen_full_set(engine, false);
    EXPECT_FALSE(platform.fullscreen());
  }
}

TEST(ScreenBuiltinTest, TheCaptureWritesTheFrontPageAsABmpFile) {
  ScriptGame g;
  env_load_text(g.engine, "CLIENT_WIDTH 3\nCLIENT_HEIGHT 2\n");
  create_window(g.engine);
  paint_front(g, 1, 2, 3);
  const std::string path = g.dir / "shots/front.bmp";
  host_make_folders(g.dir / "shots");
  g.platform.queue_file_dialog_answer(path);
  EXPECT_EQ(screen_capture(g.engine), 0);
  const std::string bytes = test::read_file(path);
  ASSERT_EQ(bytes.size(), 80u);  // 12 bytes a row, 2 rows, + 56
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(bytes[54]), 1);
  EXPECT_EQ(static_cast<uint8_t>(bytes[56]), 3);
  // The next capture is proposed in the same folder.
  std::string folder;
  settings_get_string(g.engine, "CapFolder", "", 260, folder);
  EXPECT_EQ(folder, g.dir / "shots");

  // A path too long for the engine's buffers is refused with its message; Cancel writes nothing.
  g.platform.queue_file_dialog_answer(g.dir / std::string(200, 'x'));
  EXPECT_EQ(screen_capture(g.engine), -1);
  EXPECT_THAT(g.box_texts(), HasSubstr("ファイル名が長すぎます"));
  g.platform.queue_file_dialog_answer(std::nullopt);
  EXPECT_EQ(screen_capture(g.engine), -1);
}

}  // namespace
}  // namespace vostel
