// The mouse tracker as logic: button messages and polls in, handler calls out — presses,
// clicks, double-clicks, drags, drops and the drag cancelled by the other button.
#include "shell/mouse_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

// Handler hashes: left 100 + k, right 200 + k (k as TrackHandler); frame 1, move 2, key 3.
const char* const kKinds[] = {"press", "click", "double", "drag", "move", "drop", "cancel"};

std::string describe(const std::vector<HandlerCall>& calls) {
  std::string out;
  for (const HandlerCall& c : calls) {
    if (!out.empty()) out += ", ";
    if (c.function >= 100) {
      out += std::string(c.function >= 200 ? "R." : "L.") + kKinds[c.function % 100];
    } else {
      out += c.function == 1 ? "frame" : c.function == 2 ? "pointer" : "keys";
    }
    for (int32_t i = 0; i < c.argc; ++i) out += " " + std::to_string(c.args[i]);
  }
  return out;
}

enum Kind { kDown, kUp, kPoll };

struct Step {
  Kind kind;
  TrackButtonIndex button;
  int32_t x, y;
  uint32_t t;
  const char* calls = "";  // for polls
};

class MouseTrackerTest : public ::testing::Test {
 protected:
  MouseTrackerTest() {
    tracker_start(tracker, 0, 0, 0, 10, 10);
    for (uint32_t k = 0; k < kTrackHandlerCount; ++k) {
      tracker.handlers[kTrackLeft][k] = 100 + k;
      tracker.handlers[kTrackRight][k] = 200 + k;
    }
  }

  void play(const std::vector<Step>& steps) {
    int n = 0;
    for (const Step& s : steps) {
      if (s.kind == kPoll) {
        EXPECT_EQ(describe(tracker_poll(tracker, s.x, s.y, 0, s.t)), s.calls) << "step " << n;
      } else {
        tracker_button(tracker, s.button, s.kind == kDown, s.x, s.y, s.t);
      }
      ++n;
    }
  }

  MouseTracker tracker;
};

constexpr TrackButtonIndex L = kTrackLeft;
constexpr TrackButtonIndex R = kTrackRight;

TEST_F(MouseTrackerTest, AClickIsReportedOnceTheButtonIsUpAndTimeHasPassed) {
  play({{kDown, L, 10, 10, 1000},
        {kPoll, L, 10, 10, 1010, "L.press 10 10"},
        {kUp, L, 10, 10, 1030},
        {kPoll, L, 10, 10, 1100, ""},
        {kPoll, L, 10, 10, 1260, "L.click 10 10"},
        {kPoll, L, 10, 10, 1300, ""}});
}

// A press and release between two polls is no press, but still a click, reported where the press
// was once the pointer has moved away.
TEST_F(MouseTrackerTest, MovingAwayAfterTheReleaseReportsTheClickAtThePress) {
  play({{kDown, R, 10, 10, 1000},
        {kUp, R, 10, 10, 1020},
        {kPoll, R, 19, 10, 1030, "R.click 10 10"}});
}

TEST_F(MouseTrackerTest, ADoubleClickReplacesTheClick) {
  play({{kDown, L, 10, 10, 1000},
        {kPoll, L, 10, 10, 1010, "L.press 10 10"},
        {kUp, L, 10, 10, 1030},
        {kPoll, L, 10, 10, 1050, ""},
        {kDown, L, 11, 10, 1100},
        {kPoll, L, 11, 10, 1110, "L.press 11 10, L.double 11 10"},
        {kUp, L, 11, 10, 1130},
        {kPoll, L, 11, 10, 1500, ""},
        // A third press starts again: a click of its own.
        {kDown, L, 11, 10, 1520},
        {kUp, L, 11, 10, 1540},
        {kPoll, L, 11, 10, 1800, "L.click 11 10"}});
}

TEST_F(MouseTrackerTest, TwoPressesTooFarApartInPlaceOrTimeAreNoDoubleClick) {
  const struct {
    int32_t x;
    uint32_t t;
  } seconds[] = {{13, 1100}, {10, 1501}};
  for (const auto& second : seconds) {
    tracker_start(tracker, 0, 0, 0, 10, 10);
    tracker_button(tracker, L, true, 10, 10, 1000);
    tracker_button(tracker, L, false, 10, 10, 1010);
    tracker_button(tracker, L, true, second.x, 10, second.t);
    EXPECT_EQ(tracker.current.buttons[L].double_click, 0u) << second.x << " " << second.t;
  }
}

// Twenty pixels with the button held: press, drag start at the press, moves, the drop.
TEST_F(MouseTrackerTest, ADragReportsStartMovesAndDrop) {
  play({{kDown, L, 10, 10, 1000},
        {kPoll, L, 10, 10, 1010, "L.press 10 10"},
        {kPoll, L, 18, 10, 1020, ""},
        {kPoll, L, 19, 10, 1030, "L.drag 10 10"},
        {kPoll, L, 25, 12, 1040, "L.move 25 12"},
        {kPoll, L, 30, 14, 1050, "L.move 30 14"},
        {kUp, L, 30, 14, 1060},
        {kPoll, L, 30, 14, 1070, "L.drop 30 14"},
        {kPoll, L, 30, 14, 1400, ""}});
}

TEST_F(MouseTrackerTest, HoldingTheButtonStillBecomesADragAfterAQuarterSecond) {
  play({{kDown, R, 10, 10, 1000},
        {kPoll, R, 10, 10, 1010, "R.press 10 10"},
        {kPoll, R, 10, 10, 1250, ""},
        {kPoll, R, 10, 10, 1251, "R.drag 10 10"},
        {kPoll, R, 10, 10, 1260, "R.move 10 10"}});
}

TEST_F(MouseTrackerTest, TheOtherButtonCancelsTheDrag) {
  play({{kDown, L, 10, 10, 1000},
        {kPoll, L, 10, 10, 1010, "L.press 10 10"},
        {kPoll, L, 30, 10, 1020, "L.drag 10 10"},
        {kDown, R, 30, 10, 1030},
        {kPoll, L, 30, 10, 1040, "L.cancel 10 10"},
        {kUp, R, 30, 10, 1050},
        {kUp, L, 30, 10, 1060},
        {kPoll, L, 40, 10, 1070, ""},
        {kPoll, L, 40, 10, 1500, ""}});
}

TEST_F(MouseTrackerTest, PointerFrameAndKeyHandlers) {
  tracker_start(tracker, 1, 2, 3, 10, 10);
  EXPECT_EQ(describe(tracker_poll(tracker, 10, 10, 0, 1000)), "pointer 10 10 0 0, frame 10 10 0 0");
  EXPECT_EQ(describe(tracker_poll(tracker, 10, 10, 0, 1010)), "frame 10 10 0 0");
  tracker_button(tracker, R, true, 10, 10, 1020);
  EXPECT_EQ(describe(tracker_poll(tracker, 11, 10, 6, 1030)),
            "keys 11 10 6, R.press 11 10, pointer 11 10 0 1, frame 11 10 0 1");
  // Stopped, the tracker hears no buttons; its handlers stay.
  tracker_stop(tracker);
  EXPECT_FALSE(tracker.active);
  EXPECT_EQ(tracker.frame_handler, 1u);
}

}  // namespace
}  // namespace vostel
