// Forms (the removal program's dialogs) drawn by the SDL back end under the dummy video driver:
// where the picture and the controls show, and how clicks, keys and closing answer them.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl_clicks.h"

namespace vostel {
namespace {

// The picture's colour, stored in blue, green, red order, as the read-back bytes are.
constexpr uint8_t kPictureBgr[3] = {0x10, 0x70, 0xD0};
// Matches picture.x, y, width and height below: the picture lands at its own pixel size and place,
// while controls are doubled.
constexpr Rect kPictureRect{340, 10, 20, 10};

// Compares one read-back pixel with a colour, channel by channel.
bool is(const uint8_t* p, const uint8_t* bgr) {
  return p[0] == bgr[0] && p[1] == bgr[1] && p[2] == bgr[2];
}

class SdlFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_ = std::make_unique<SdlPlatform>();
    std::string error;
    ASSERT_TRUE(platform_->init(&error)) << error;
  }

  // 400 x 200 pixels: two buttons at the left, a 20 x 10 picture near the top right corner, where
  // the popups and boxes in the middle leave it visible.
  static FormDesc window_form() {
    FormDesc form;
    form.title = "フォーム";
    // Form units are doubled into pixels: this 200 x 100 form reads back as 400 x 200, and the
    // second button's {5, 25, 40, 14} shows at x 10, y 50, width 80.
    form.width = 200;
    form.height = 100;
    // cancel_id 2 with no default_id: Escape and the window's close answer 2, while Return answers
    // nothing.
    form.cancel_id = 2;
    form.controls = {{FormControl::Kind::kButton, 1, {5, 5, 40, 14}, "一つ目"},
                     {FormControl::Kind::kButton, 2, {5, 25, 40, 14}, "二つ目"}};
    FormPicture picture;
    picture.width = 20;
    picture.height = 10;
    picture.x = 340;
    picture.y = 10;
    // 200 = 20 x 10 pixels, three bytes each, all one colour.
    for (int i = 0; i < 200; ++i)
      picture.bgr.insert(picture.bgr.end(), kPictureBgr, kPictureBgr + 3);
    form.picture = std::move(picture);
    return form;
  }

  static void push(SDL_Event e) { SDL_PushEvent(&e); }

  void click(const Rect& r) {
    test::push_left_click(platform_->window_id(), r.x + r.w / 2, r.y + r.h / 2);
  }

  void key(SDL_Keycode sym, SDL_Scancode code) {
    // Zeroed first, so fields not set here, such as repeat, stay 0.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = platform_->window_id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    push(e);
  }

  // Runs the form; `act` runs at its first wait for input and is to answer it.
  int32_t run(FormDesc& form, FormPlacement placement, const std::function<void()>& act) {
    int waits = 0;
    return platform_->run_form(form, placement, [&] {
      // The first wait runs act and keeps waiting. Waits 2 to 8 just wait. The ninth fails the
      // test and returns true to give up, so a form that ignores act does not hang the run.
      if (waits++ == 0) {
        act();
        return false;
      }
      if (waits > 8) {
        ADD_FAILURE() << "the form is still open";
        return true;
      }
      return false;
    });
  }

  struct Shot {
    std::vector<uint8_t> bgr;
    int w = 0;
    int h = 0;
    // Rows are w pixels of 3 bytes with no padding; y is widened before multiplying.
    const uint8_t* at(int x, int y) const { return &bgr[(static_cast<size_t>(y) * w + x) * 3]; }
    // Counts the pixels of r that differ from the colour; 0 means the whole rectangle shows it.
    int count_unlike(const Rect& r, const uint8_t* bgr_colour) const {
      int n = 0;
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) n += is(at(x, y), bgr_colour) ? 0 : 1;
      }
      return n;
    }
  };

  Shot shoot() {
    Shot s;
    EXPECT_TRUE(platform_->read_back(s.bgr, s.w, s.h));
    return s;
  }

  std::unique_ptr<SdlPlatform> platform_;
};

TEST_F(SdlFormTest, AWindowFormShowsItsPictureAndAnswersItsButtons) {
  FormDesc form = window_form();
  Shot shot;
  std::vector<Rect> controls;
  EXPECT_EQ(run(form, FormPlacement::kWindow,
                [&] {
                  // Taken at the first wait, so the shot is the form as drawn, before the click
                  // answers it.
                  shot = shoot();
                  // Copied, since the layout belongs to the form that closes when run returns.
                  controls = platform_->form_layout().controls;
                  click(controls.at(0));
                }),
            1);
  ASSERT_EQ(shot.w, 400);
  ASSERT_EQ(shot.h, 200);
  EXPECT_EQ(shot.count_unlike(kPictureRect, kPictureBgr), 0) << "the picture, unscaled";
  // 339 and 360 lie one pixel left and right of the picture's columns 340 to 359.
  EXPECT_FALSE(is(shot.at(339, 15), kPictureBgr));
  EXPECT_FALSE(is(shot.at(360, 15), kPictureBgr));
  // The bottom-right corner lies clear of both buttons and the picture, so it shows the bare face.
  EXPECT_TRUE(is(shot.at(390, 190), kFormFaceBgr));
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[1].x, 10);
  EXPECT_EQ(controls[1].y, 50);
  EXPECT_EQ(controls[1].w, 80);
  // More than half of each button's pixels differ from the face, so the buttons are drawn and not
  // left blank.
  for (const Rect& r : controls) EXPECT_GT(shot.count_unlike(r, kFormFaceBgr), r.w * r.h / 2);

  // The same form again: Escape, Return (no default button here) and the close button.
  EXPECT_EQ(run(form, FormPlacement::kWindow, [&] { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }), 2);
  EXPECT_EQ(run(form, FormPlacement::kWindow,
                [&] {
                  // With no default button Return does nothing; only the click then answers 1.
                  key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                  click(platform_->form_layout().controls.at(0));
                }),
            1);
  EXPECT_EQ(run(form, FormPlacement::kWindow,
                [&] {
                  SDL_Event close{};
                  close.type = SDL_WINDOWEVENT;
                  close.window.windowID = platform_->window_id();
                  close.window.event = SDL_WINDOWEVENT_CLOSE;
                  push(close);
                }),
            2);
}

TEST_F(SdlFormTest, PopupsAndBoxesShowOverTheWindowForm) {
  FormDesc form = window_form();
  run(form, FormPlacement::kWindow, [&] { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); });
  // Runs the form once more only to copy its control rectangles, leaving with Escape.
  const std::vector<Rect> buttons = [&] {
    std::vector<Rect> out;
    run(form, FormPlacement::kWindow, [&] {
      out = platform_->form_layout().controls;
      key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    });
    return out;
  }();

  FormDesc popup;
  popup.title = "確認";
  popup.width = 80;
  popup.height = 30;
  // Unlike the window form, this popup has a default, so Return answers 1.
  popup.default_id = 1;
  popup.cancel_id = 2;
  popup.controls = {{FormControl::Kind::kCheck, 7, {4, 2, 70, 10}, "消す"},
                    {FormControl::Kind::kButton, 1, {4, 14, 30, 12}, "OK"},
                    {FormControl::Kind::kButton, 2, {40, 14, 30, 12}, "ｷｬﾝｾﾙ"}};
  Shot shot;
  int waits = 0;
  // The first wait shoots the screen and clicks the check box, the second presses Return, and true
  // after the eighth ends the wait.
  const int32_t answer = platform_->run_form(popup, FormPlacement::kPopup, [&] {
    if (waits == 0) {
      shot = shoot();
      click(platform_->form_layout().controls.at(0));
    } else if (waits == 1) {
      key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    }
    return ++waits > 8;
  });
  EXPECT_EQ(answer, 1);
  // The click is written back into popup's own controls, so the caller reads it from its FormDesc.
  EXPECT_TRUE(popup.controls[0].checked);
  // The window's form still shows around the popup: its picture and its first button.
  EXPECT_EQ(shot.count_unlike(kPictureRect, kPictureBgr), 0);
  EXPECT_GT(shot.count_unlike(buttons.at(0), kFormFaceBgr), 0);

  // The hook runs when the message box waits for input: it takes a shot, then answers with Return.
  platform_->set_box_hook([&] {
    shot = shoot();
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(platform_->message_box(BoxKind::kPlain, BoxButtons::kOk, "箱", "終わり"),
            BoxAnswer::kOk);
  // Cleared so later waits do not call a hook that captures this test's locals.
  platform_->set_box_hook(nullptr);
  EXPECT_EQ(shot.count_unlike(kPictureRect, kPictureBgr), 0);
  EXPECT_GT(shot.count_unlike(buttons.at(0), kFormFaceBgr), 0);
  // Once the box is answered the form is there as before, without it.
  const Shot after = shoot();
  // (200, 100) is the centre of the 400 x 200 window.
  EXPECT_TRUE(is(after.at(200, 100), kFormFaceBgr));
}

}  // namespace
}  // namespace vostel
