// Click areas and the mouse tracker as a game uses them: scripts add areas and handlers that
// write to the debug log, the player moves and clicks the mouse (timed headless input), and the
// log shows which handler ran when.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "script/host.h"
#include "script/thread.h"
#include "shell/click_areas.h"
#include "shell/main_window.h"
#include "support/game_folder.h"
#include "support/script_test.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;

// A handler that logs its name and its argument in `slot` (-2 the first, -6 the fifth), or only
// its name without a slot.
std::string logger(const std::string& name, int slot = 0) {
  std::string text = ".function $" + name + "@GLOBAL\n";
  if (slot != 0) text += "  load.i _a local slot=" + std::to_string(slot) + "\n";
  text += "  push.s \"" + name + "\"\n  sysp debugout " + (slot != 0 ? "2" : "1") +
          "\n  push.i 0\n  ret\n";
  return text;
}

int run_with_input(GameFolder& game, const std::string& input) {
  test::write_file(game.dir / "input.txt", input);
  return game.run({"--exit-after", "20000", "--input", game.dir / "input.txt"});
}

// The log with runs of the same line written once: how many drag moves a drag gives depends on
// the frame rate.
std::string without_repeats(const std::string& log) {
  std::string out, last;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at + 1);
    if (line != last) out += line;
    last = line;
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return out;
}

// Area 1 at (100, 100) and area 2, added later, overlapping it at (150, 150); both 200 x 100.
TEST(MouseBuiltinsTest, ClickAreasAreEnteredLeftAndClickedInOrder) {
  GameFolder game;
  std::string text = std::string(kEmptyInit) + ".entry main\n" + logger("enter", -6) +
                     logger("leave", -6) + logger("click", -6) + logger("decide", -2);
  text += "main:\n";
  for (const int n : {1, 2}) {
    const std::string at = std::to_string(50 + 50 * n);
    text +=
        "  push.i $click@GLOBAL\n  push.i $leave@GLOBAL\n  push.i $enter@GLOBAL\n"
        "  push.i " +
        std::to_string(n) + "\n  push.i 100\n  push.i 200\n  push.i " + at + "\n  push.i " + at +
        "\n  sysp click_area_add 8\n";
  }
  text +=
      "  push.i 0\n  push.i $decide@GLOBAL\n  sysp click_handlers_set 2\n"
      "loop:\n  sysp click_area_poll 0\n  push.i 16\n  sysp time_wait 1\n  jmp loop\n";
  game.module("start", text);
  EXPECT_EQ(run_with_input(game,
                           "100 mouse_move 200 170\n"  // inside both: the newer one
                           "300 mouse_move 120 120\n"  // only inside 1: 2 is left, 1 entered
                           "500 mouse_move 200 170\n"  // 1 holds the pointer still
                           "700 click left 200 170\n"
                           "900 mouse_move 400 400\n"
                           "1100 click left 400 400\n"  // in no area: the frame's handler
                           "1300 quit\n"),
            0)
      << game.boxes();
  EXPECT_EQ(game.log_texts(), "enter 2 \nleave 2 \nenter 1 \nclick 1 \nleave 1 \ndecide 400 \n");
}

TEST(MouseBuiltinsTest, TheTrackerReportsDragsDropsCancelsAndClicks) {
  GameFolder game;
  std::string text = std::string(kEmptyInit) + ".entry main\n" + logger("press", -2) +
                     logger("click", -2) + logger("drag", -2) + logger("move") +
                     logger("drop", -2) + logger("cancel", -2) + logger("right", -2);
  text +=
      "main:\n"
      "  push.i 0\n  sysp mouse_track_start 1\n"
      "  push.i $cancel@GLOBAL\n  push.i $drop@GLOBAL\n  push.i $move@GLOBAL\n"
      "  push.i $drag@GLOBAL\n  push.i 0\n  push.i $click@GLOBAL\n  push.i $press@GLOBAL\n"
      "  sysp mouse_track_left 7\n"
      "  push.i $right@GLOBAL\n  sysp mouse_track_right 1\n"
      "loop:\n  sysp mouse_track_poll 0\n  push.i 16\n  sysp time_wait 1\n  jmp loop\n";
  game.module("start", text);
  EXPECT_EQ(run_with_input(game,
                           // Twenty pixels to the right with the left button held.
                           "100 mouse_down left 100 100\n"
                           "150 mouse_move 105 100\n"
                           "200 mouse_move 110 100\n"
                           "260 mouse_move 120 100\n"
                           "300 mouse_up left 120 100\n"
                           // A drag that the right button calls off.
                           "600 mouse_down left 200 200\n"
                           "650 mouse_move 230 200\n"
                           "750 mouse_down right 230 200\n"
                           "800 mouse_up right 230 200\n"
                           "850 mouse_up left 230 200\n"
                           // A plain click.
                           "1100 click left 50 50\n"
                           "1600 quit\n"),
            0)
      << game.boxes();
  EXPECT_EQ(without_repeats(game.log_texts()),
            "press 100 \ndrag 100 \nmove \ndrop 120 \n"
            "press 200 \ndrag 200 \nmove \ncancel 200 \n"
            "press 50 \nclick 50 \n");
}

// The system menu's own screen sets the main thread's areas aside and puts them back; a thread
// takes its areas with it when it goes.
TEST(MouseBuiltinsTest, AreasAreSetAsidePutBackAndFreedWithTheirThread) {
  test::TempDir dir;
  test::TestEngine t(dir.path());
  Engine& engine = t.engine;
  engine.interp.thread = &thread_create(engine, 0);
  ClickArea game_area;
  game_area.value = 7;
  click_area_add(click_areas_of_current(engine), game_area);
  click_areas_set_aside(engine);
  EXPECT_TRUE(click_areas_of_current(engine).areas.empty());
  ClickArea menu_area;
  menu_area.value = 8;
  click_area_add(click_areas_of_current(engine), menu_area);
  click_areas_set_aside(engine);  // twice: the game's areas stay the ones set aside
  click_areas_put_back(engine);
  ASSERT_EQ(click_areas_of_current(engine).areas.size(), 1u);
  EXPECT_EQ(click_areas_of_current(engine).areas[0].value, 7);
  // A load drops what the menu set aside; putting back then leaves the main thread without areas.
  click_areas_set_aside(engine);
  click_areas_drop_set_aside(engine);
  click_areas_put_back(engine);
  EXPECT_TRUE(click_areas_of_current(engine).areas.empty());

  ScriptThread& other = thread_create(engine, std::nullopt);
  engine.interp.thread = &other;
  click_area_add(click_areas_of_current(engine), game_area);
  EXPECT_EQ(engine.mouse->areas.count(other.id), 1u);
  const int32_t id = other.id;
  thread_free(engine, other);
  EXPECT_EQ(engine.mouse->areas.count(id), 0u);
}

// The pointer, its buttons and the cursor as the frame's snapshot shows them.
TEST(MouseBuiltinsTest, PointerButtonsCursorAndRepeatSuppression) {
  test::ScriptGame game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.i 0
  sys cursor_show 1
  stp.i @hidden_from@GLOBAL
  push.i 1
  sys cursor_show 1
  stp.i @shown_from@GLOBAL
  sys mouse_x 0
  stp.i @x@GLOBAL
  sys mouse_y 0
  stp.i @y@GLOBAL
  sys mouse_buttons 0
  stp.i @buttons@GLOBAL
  push.i 7
  push.i 5
  sysp mouse_set_pos 2
  sys mouse_x 0
  stp.i @x2@GLOBAL
  sysp click_repeat_ignore 0
  ret
)");
  Input& input = game.engine.window->input;
  input.snapshot.mouse_x = 30;
  input.snapshot.mouse_y = 40;
  input.snapshot.slots.down[kSlotDecide] = input.snapshot.slots.down[kSlotMiddle] = 1;
  game.run("start", 1);
  EXPECT_EQ(game.global_int("@hidden_from@GLOBAL"), 1);
  EXPECT_EQ(game.global_int("@shown_from@GLOBAL"), 0);
  EXPECT_TRUE(cursor_is_shown(game.engine));
  EXPECT_EQ(game.global_int("@x@GLOBAL"), 30);
  EXPECT_EQ(game.global_int("@y@GLOBAL"), 40);
  EXPECT_EQ(game.global_int("@buttons@GLOBAL"), 5);
  EXPECT_EQ(game.global_int("@x2@GLOBAL"), 5);
  EXPECT_EQ(input.mouse_y, 7);
  EXPECT_EQ(input.suppress_mask, 1u);
}

// The mask of repeat suppression: the left button without arguments, the only argument, or the
// second one.
TEST(MouseBuiltinsTest, RepeatSuppressionMask) {
  const struct {
    const char* pushes;
    int argc;
    uint32_t mask;
  } cases[] = {{"", 0, 1}, {"  push.i 2\n", 1, 2}, {"  push.i 4\n  push.i 9\n", 2, 4}};
  for (const auto& c : cases) {
    test::ScriptGame game;
    game.module("start", std::string(kEmptyInit) + ".entry main\nmain:\n" + c.pushes +
                             "  sysp click_repeat_ignore " + std::to_string(c.argc) + "\n  ret\n");
    game.run("start", 1);
    EXPECT_EQ(game.engine.window->input.suppress_mask, c.mask) << c.argc;
  }
}

// click_area_reset takes the input capture at the depth of its caller; the capture goes when
// that function has returned.
TEST(MouseBuiltinsTest, TheInputCaptureLastsWhileTheResettingFunctionRuns) {
  for (const bool returns : {false, true}) {
    test::ScriptGame game;
    game.module("start",
                std::string(kEmptyInit) + ".entry main\n" +
                    ".function $menu@GLOBAL\n"
                    "  push.i $none@GLOBAL\n  sysp click_handlers_set 1\n"
                    "  sysp click_area_reset 0\n" +
                    (returns ? "" : "wait:\n  push.i 1000\n  sysp time_wait 1\n  jmp wait\n") +
                    "  push.i 0\n  ret\n"
                    "main:\n  callp $menu@GLOBAL 0\n"
                    "idle:\n  push.i 1000\n  sysp time_wait 1\n  jmp idle\n");
    game.run("start", 3);
    EXPECT_EQ(game.engine.host->input_captured(game.engine), !returns);
    if (!returns) {
      EXPECT_EQ(game.engine.window->input.capture_depth, 1);
      // The frame's decide handler was cleared by the reset.
      EXPECT_EQ(game.engine.interp.thread->frame().click_handlers[kFrameDecide], 0u);
    }
  }
}

}  // namespace
}  // namespace vostel
