// Pixels and fills as scripts draw them: colours in and out, clipping at the page's edges,
// paletted pages taking the colour's low byte as the index, and the change reaching the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::ScriptGame;
using ::testing::HasSubstr;

TEST(GrpBuiltinTest, PointsAndFillsKeepToThePage) {
  ScriptGame g;
  const std::string setup =
      "push.i 4 | push.i 8 | sys page_create 2 | stp.i @p@GLOBAL | "
      "push.i 0 | push.i 4 | push.i 8 | sys page_create 3 | stp.i @grey@GLOBAL | "
      // Arguments are pushed last first: page, x, y, w, h, colour.
      "push.i 0x123456 | push.i 100 | push.i 100 | push.i -2 | push.i 6 | load.i @p@GLOBAL | "
      "sysp grp_boxfill 6 | "
      "push.i 0x0000FF | push.i 3 | push.i 7 | load.i @p@GLOBAL | sysp grp_point_set 4 | "
      "push.i 0x1234C8 | push.i 1 | push.i 1 | load.i @grey@GLOBAL | sysp grp_point_set 4";
  test::expect_ints(
      g,
      {
          {"push.i 0 | push.i 6 | load.i @p@GLOBAL | sys grp_point_get 3", 0x123456},
          {"push.i 3 | push.i 7 | load.i @p@GLOBAL | sys grp_point_get 3", 0x0000FF},
          {"push.i 0 | push.i 5 | load.i @p@GLOBAL | sys grp_point_get 3", 0},
          {"push.i 4 | push.i 0 | load.i @p@GLOBAL | sys grp_point_get 3", -1},
          {"push.i 0 | push.i -1 | load.i @p@GLOBAL | sys grp_point_get 3", -1},
          // Index 200 of the grey ramp.
          {"push.i 1 | push.i 1 | load.i @grey@GLOBAL | sys grp_point_get 3", 0xC8C8C8},
      },
      setup);
  EXPECT_EQ(g.box_texts(), "");
}

TEST(GrpBuiltinTest, AFillOfTheFrontPageIsShown) {
  ScriptGame g;
  create_window(g.engine);
  g.module("start",
           test::entry_module("push.i 0x0000FF | push.i 480 | push.i 640 | push.i 0 | push.i 0 | "
                              "sys get_frontbuffer 0 | sysp grp_boxfill 6 | push.i 20 | "
                              "sysp time_wait 1 | push.i 5 | sysp grp_boxfill 1"));
  EXPECT_EQ(g.run(), kTurnRestart);
  ASSERT_EQ(g.platform.frame_width(), 640);
  // Red, as blue, green, red bytes.
  EXPECT_EQ(g.platform.last_frame()[2], 0xFF);
  EXPECT_EQ(g.platform.last_frame()[0], 0);
  EXPECT_THAT(g.box_texts(), HasSubstr("grp_boxfill : ページが存在しません"));
}

}  // namespace
}  // namespace vostel
