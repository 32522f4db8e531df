// Click areas as logic: which handlers a poll calls for a pointer position and the frame's
// presses, poll after poll.
#include "shell/click_area_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

// Handler hashes: area n has enter 10n+1, leave 10n+2, click 10n+3; the frame's are 1 to 4.
constexpr uint32_t kDecide = 1, kCancel = 2, kMiddle = 3, kPage = 4;
const char* const kNames[] = {"", "decide", "cancel", "middle", "page"};

std::string describe(const std::vector<HandlerCall>& calls) {
  std::string out;
  for (const HandlerCall& c : calls) {
    if (!out.empty()) out += ", ";
    if (c.function < 10) {
      out += kNames[c.function];
      for (int32_t i = 0; i < c.argc; ++i) out += " " + std::to_string(c.args[i]);
    } else {
      static const char* const kinds[] = {"", "enter", "leave", "click"};
      out += std::string(kinds[c.function % 10]) + " " + std::to_string(c.args[4]);
      EXPECT_EQ(c.argc, 5);
    }
  }
  return out;
}

ClickArea area(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth = 0) {
  ClickArea a;
  a.x = x;
  a.y = y;
  a.w = w;
  a.h = h;
  a.value = n;
  a.enter = 10 * n + 1;
  a.leave = 10 * n + 2;
  a.click = 10 * n + 3;
  a.depth = depth;
  return a;
}

struct Step {
  int32_t x, y;
  bool decide;
  const char* calls;
};

void play(ClickAreaList& list, const std::vector<Step>& steps, int32_t depth = 0,
          std::array<uint32_t, 4> frame = {kDecide, kCancel, kMiddle, 0}) {
  int n = 0;
  for (const Step& s : steps) {
    ClickPoll poll;
    poll.x = s.x;
    poll.y = s.y;
    poll.depth = depth;
    poll.decide = s.decide;
    poll.frame_handlers = frame;
    EXPECT_EQ(describe(click_area_poll(list, poll)), s.calls) << "poll " << n;
    ++n;
  }
}

// Of two overlapping areas the newest that holds the pointer is entered; the other only once
// the first has been left.
TEST(ClickAreaTest, OverlappingAreasAreEnteredOneAtATime) {
  ClickAreaList list;
  click_area_add(list, area(1, 0, 0, 100, 100));
  click_area_add(list, area(2, 50, 50, 100, 100));
  play(list, {
                 {60, 60, false, "enter 2"},
                 {60, 60, false, ""},
                 {20, 20, false, "leave 2"},  // a leave ends the poll
                 {20, 20, false, "enter 1"},
                 {60, 60, false, ""},  // area 1 still holds the pointer: 2 stays outside
                 {60, 60, true, "click 1"},
                 {60, 60, true, "decide 60 60"},  // clicked already: no second click
                 {200, 200, false, "leave 1"},
                 {200, 200, true, "decide 200 200"},
                 {149, 149, false, "enter 2"},  // the right and bottom edges are outside
                 {150, 149, false, "leave 2"},
             });
}

TEST(ClickAreaTest, EdgesBelongToTheAreaOnTheTopAndLeftOnly) {
  const ClickArea a = area(1, 10, 20, 30, 40);
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 20, false}};
  for (const auto& c : cases) EXPECT_EQ(a.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  // A rectangle reaching past the end of the numbers does not wrap around.
  const ClickArea wide = area(2, 0x7FFFFF00, 0, 0x7FFFFFFF, 10);
  EXPECT_TRUE(wide.contains(0x7FFFFFFF, 5));
  EXPECT_FALSE(wide.contains(0, 5));
}

// An area added by a caller is not seen by deeper code; one added deeper stays seen by its
// caller after the function returned.
TEST(ClickAreaTest, DepthDecidesWhichAreasAPollSees) {
  ClickAreaList list;
  click_area_add(list, area(1, 0, 0, 100, 100, /*depth=*/0));
  play(list, {{10, 10, false, ""}, {10, 10, true, "decide 10 10"}}, /*depth=*/1);
  click_area_add(list, area(2, 0, 0, 100, 100, /*depth=*/2));
  play(list, {{10, 10, false, "enter 2"}, {10, 10, true, "click 2"}}, /*depth=*/1);
}

TEST(ClickAreaTest, AllClickedAreasAreClickedAtOnce) {
  ClickAreaList list;
  click_area_add(list, area(1, 0, 0, 100, 100));
  click_area_add(list, area(2, 0, 0, 100, 100));
  play(list, {{10, 10, false, "enter 2"}});
  list.areas[0].state = kAreaInside;  // as after an area set aside came back inside
  play(list, {{10, 10, true, "click 2, click 1"}});
}

TEST(ClickAreaTest, PageKeysCancelAndMiddleGoToTheFramesHandlers) {
  ClickAreaList list;
  ClickPoll poll;
  poll.x = 5;
  poll.y = 6;
  poll.page_bits = 3;
  poll.cancel = poll.middle = true;
  poll.frame_handlers = {kDecide, kCancel, kMiddle, kPage};
  EXPECT_EQ(describe(click_area_poll(list, poll)), "page 5 6 3, cancel 5 6, middle 5 6");
  // Handlers of 0 are none.
  poll.frame_handlers = {0, 0, 0, 0};
  poll.decide = true;
  EXPECT_EQ(describe(click_area_poll(list, poll)), "");
}

TEST(ClickAreaTest, AnAreaWithoutHandlersStillChangesState) {
  ClickAreaList list;
  ClickArea silent = area(1, 0, 0, 10, 10);
  silent.enter = silent.leave = silent.click = 0;
  click_area_add(list, silent);
  play(list, {{1, 1, false, ""}, {1, 1, true, ""}, {50, 50, false, ""}});
  EXPECT_EQ(list.areas[0].state, kAreaOutside);
}

}  // namespace
}  // namespace vostel
