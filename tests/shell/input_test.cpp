// The input slots as logic: keys, buttons and the wheel in, the frame's snapshot and its presses
// out, with a stand-in for the skip modes.
#include "shell/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

constexpr uint32_t kT = 100000;  // a frame time

// Skip modes as the input logic leaves them, and every change it asked for.
struct FakeSkip final : InputSkip {
  bool auto_on = false;
  bool caps = false;
  std::vector<int32_t> modes;
  bool auto_mode() override { return auto_on; }
  void set_skip_mode(int32_t mode) override {
    modes.push_back(mode);
    if (mode == 3) auto_on = true;
    if (mode == 0 || mode == 2 || mode == 4) auto_on = false;
  }
  void caps_lock_toggle() override { caps = !caps; }
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() { input_reset(input, 640, 480); }

  // The slots that are down in a fresh snapshot.
  std::vector<int32_t> down() {
    input_snapshot(input);
    std::vector<int32_t> out;
    for (int32_t s = 0; s < kInputSlotCount; ++s) {
      if (input_down(input, s)) out.push_back(s);
    }
    return out;
  }
  // The slots pressed (and not yet taken) in a fresh snapshot, taken now.
  std::vector<int32_t> pressed(uint32_t at = kT) {
    input_snapshot(input);
    std::vector<int32_t> out;
    for (int32_t s = 0; s < kInputSlotCount; ++s) {
      if (input_take_press(input, s, at) != 0) out.push_back(s);
    }
    return out;
  }
  void key(int32_t vk, bool is_down, uint32_t at = kT) { input_key(input, vk, is_down, at, skip); }
  void click(InputButton b, uint32_t at) {
    input_button(input, b, true, at, skip);
    input_button(input, b, false, at, skip);
  }

  Input input;
  FakeSkip skip;
};

using Slots = std::vector<int32_t>;

TEST_F(InputTest, KeysDriveTheirOwnAndTheSharedSlots) {
  struct Case {
    int32_t key;
    Slots slots;
  };
  const Case cases[] = {
      {13, {13, 130}}, {32, {32, 130}},    {'X', {'X', 130}}, {27, {27, 131}},   {35, {35, 131}},
      {45, {45, 131}}, {46, {46, 131}},    {'Z', {'Z', 131}}, {96, {96, 131}},   {16, {16, 136}},
      {17, {17, 136}}, {20, {20, 136}},    {38, {38, 132}},   {104, {104, 132}}, {40, {40, 133}},
      {98, {98, 133}}, {39, {39, 134}},    {100, {100, 134}}, {37, {37, 135}},   {102, {102, 135}},
      {'A', {'A'}},    {'Y', {'Y'}},       {'0', {'0'}},      {'8', {'8'}},      {33, {33}},
      {34, {34}},      {36, {36}},         {111, {111}},      {144, {144}},      {145, {145}},
      {5, {5}},        {64, {64}},         {'9', {}},         {0x70, {}},        {18, {}},
      {200, {}},       {9, {9, 128, 135}},
  };
  for (const Case& c : cases) {
    input_reset(input, 640, 480);
    key(c.key, true);
    EXPECT_EQ(down(), c.slots) << "key " << c.key;
    EXPECT_EQ(pressed(), c.slots) << "key " << c.key;
    key(c.key, false);
    EXPECT_EQ(down(), Slots{}) << "key " << c.key;
  }
}

TEST_F(InputTest, ShiftTabDrivesTheBackwardSlots) {
  key(16, true);
  key(9, true);
  EXPECT_EQ(down(), (Slots{9, 16, 129, 134, 136}));
  key(16, false);
  // Let go after Shift: both pairs are released whatever Shift does meanwhile.
  key(9, false);
  EXPECT_EQ(down(), Slots{});
}

TEST_F(InputTest, EraseOnSpaceMakesSpaceTheExtraButton) {
  input_erase_on_space(input);
  key(32, true);
  EXPECT_EQ(down(), (Slots{32, 147}));
}

TEST_F(InputTest, APressIsReportedOnceAndOnlyWhileYoung) {
  key(13, true, kT);
  input_snapshot(input);
  EXPECT_EQ(input_take_press(input, 13, kT + 59), kT);
  EXPECT_EQ(input_take_press(input, 13, kT + 59), 0u);  // taken
  input_snapshot(input);
  EXPECT_EQ(input_take_press(input, 13, kT + 59), 0u);   // not again in the next frame
  EXPECT_EQ(input_take_press(input, 130, kT + 60), 0u);  // too old, and consumed
  input_snapshot(input);
  EXPECT_EQ(input_take_press(input, 130, kT), 0u);
  // The key is still held although its press is gone.
  EXPECT_TRUE(input_down(input, 13));
}

TEST_F(InputTest, APressAfterTheSnapshotWaitsForTheNextOne) {
  input_snapshot(input);
  key(13, true, kT);
  EXPECT_EQ(input_take_press(input, 13, kT), 0u);
  input_snapshot(input);
  EXPECT_EQ(input_take_press(input, 13, kT), kT);
}

TEST_F(InputTest, AClickSwitchesSkipAndAutoOffAndStillCounts) {
  skip.auto_on = true;
  click(InputButton::kLeft, kT);
  EXPECT_FALSE(skip.auto_on);
  EXPECT_EQ(skip.modes, std::vector<int32_t>{0});
  EXPECT_EQ(pressed(), Slots{130});
  click(InputButton::kRight, kT);
  EXPECT_EQ(skip.modes, (std::vector<int32_t>{0, 0}));
  click(InputButton::kMiddle, kT);  // the middle button leaves the modes alone
  EXPECT_EQ(skip.modes, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(pressed(), (Slots{131, 136}));
}

TEST_F(InputTest, RepeatSuppressionSwallowsQuickClicksTwice) {
  click(InputButton::kLeft, kT);
  EXPECT_EQ(pressed(kT), Slots{130});
  input_suppress_repeat(input, kRepeatDecide);
  click(InputButton::kLeft, kT + 200);  // within 350 ms of the last checked press
  EXPECT_EQ(pressed(kT + 200), Slots{});
  click(InputButton::kLeft, kT + 600);  // 400 ms after the last checked press: reported
  EXPECT_EQ(pressed(kT + 600), Slots{130});
  EXPECT_EQ(input.suppress_mask, 0u);  // and the suppression is gone
  click(InputButton::kLeft, kT + 700);
  EXPECT_EQ(pressed(kT + 700), Slots{130});
}

TEST_F(InputTest, RepeatSuppressionEndsAfterTwoSwallowedPresses) {
  click(InputButton::kLeft, kT);
  input_suppress_repeat(input, kRepeatDecide | kRepeatCancel);
  click(InputButton::kLeft, kT + 100);
  click(InputButton::kRight, kT + 200);
  EXPECT_EQ(pressed(kT + 200), Slots{});
  click(InputButton::kLeft, kT + 300);
  EXPECT_EQ(pressed(kT + 300), Slots{130});
}

TEST_F(InputTest, ShiftAndControlSkipWhileHeldAndGiveBackAutoPlay) {
  skip.auto_on = true;
  key(16, true);
  key(16, true, kT + 500);  // the key's repeats change nothing of what was found
  key(16, false, kT + 5000);
  EXPECT_EQ(skip.modes, (std::vector<int32_t>{2, 2, 3}));
  EXPECT_TRUE(skip.auto_on);
  skip.modes.clear();
  skip.auto_on = false;
  key(17, true);
  key(17, false);
  EXPECT_EQ(skip.modes, (std::vector<int32_t>{4, 0}));
}

TEST_F(InputTest, CapsLockFlipsItsLatchOncePerPress) {
  key(20, true);
  key(20, true);  // held: a repeat
  EXPECT_TRUE(skip.caps);
  key(20, false);
  key(20, true);
  EXPECT_FALSE(skip.caps);
}

TEST_F(InputTest, MouseOutsideTheScreenReleasesTheButtons) {
  input_mouse_at(input, 10, 20);
  input_button(input, InputButton::kLeft, true, kT, skip);
  input_button(input, InputButton::kRight, true, kT, skip);
  input_button(input, InputButton::kMiddle, true, kT, skip);
  EXPECT_EQ(down(), (Slots{130, 131, 136}));
  input_mouse_at(input, 640, 20);  // x = CLIENT_WIDTH is outside
  EXPECT_EQ(down(), Slots{});
  EXPECT_EQ(input.snapshot.mouse_x, 10);
  EXPECT_EQ(input.snapshot.mouse_y, 20);
  input_mouse_at(input, 639, 479);
  input_snapshot(input);
  EXPECT_EQ(input.snapshot.mouse_x, 639);
  EXPECT_EQ(input.snapshot.mouse_y, 479);
}

TEST_F(InputTest, TheWheelPressesPageUpAndDownWithoutHoldingThem) {
  input_wheel(input, 120, kT);
  EXPECT_EQ(down(), Slots{});
  EXPECT_EQ(pressed(), Slots{33});
  input_wheel(input, -240, kT);
  EXPECT_EQ(pressed(), Slots{34});
}

TEST_F(InputTest, LockedInputReadsAsReleasedAndFocusLossReleasesAll) {
  key(13, true);
  input.locked = true;
  EXPECT_EQ(down(), Slots{});
  EXPECT_EQ(pressed(), Slots{});
  input.locked = false;
  EXPECT_EQ(down(), (Slots{13, 130}));
  input_focus_changed(input);
  EXPECT_EQ(down(), Slots{});
}

}  // namespace
}  // namespace vostel
