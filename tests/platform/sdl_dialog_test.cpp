// The settings dialogs of the SDL back end under the dummy video driver: where a dialog goes, what
// the player's clicks, keys and typing do to its controls, and which button ends it.
#ifdef VOSTEL_HAVE_SDL

#include "platform/sdl/dialog_view.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl_clicks.h"

namespace vostel {
namespace {

// By the expected results, a box is moved left and up until its far edges fit, then no further
// than 0, so one larger than the area ends at 0, 0 with its top-left corner in sight.
TEST(SdlDialogPlacementTest, ADialogIsCentredAndPushedBackInsideTheWindow) {
  struct Case {
    Rect box;
    int32_t area_w, area_h;
    int32_t x, y;
  };
  const Case cases[] = {
      {{10, 20, 100, 50}, 640, 480, 10, 20},      // inside already
      {{-30, -5, 100, 50}, 640, 480, 0, 0},       // off the left and top
      {{600, 470, 100, 50}, 640, 480, 540, 430},  // off the right and bottom
      {{-50, 500, 100, 50}, 640, 480, 0, 430},
      // Larger than the window: the title bar and the left side stay in sight.
      {{-80, -60, 800, 600}, 640, 480, 0, 0},
      {{10, 10, 800, 600}, 640, 480, 0, 0},
      {{0, 0, 0, 0}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Rect r = push_inside(c.box, c.area_w, c.area_h);
    EXPECT_EQ(r.x, c.x) << c.box.x << "," << c.box.y;
    EXPECT_EQ(r.y, c.y) << c.box.x << "," << c.box.y;
    EXPECT_EQ(r.w, c.box.w);
    EXPECT_EQ(r.h, c.box.h);
  }
  // Centring rounds down: (640 - 327) / 2 = 156.5 gives 156, and (480 - 268) / 2 = 106.
  const Rect centred = place_dialog(327, 268, 640, 480);
  EXPECT_EQ(centred.x, 156);
  EXPECT_EQ(centred.y, 106);
  const Rect large = place_dialog(700, 500, 640, 480);
  EXPECT_EQ(large.x, 0);
  EXPECT_EQ(large.y, 0);
  // Dialog units become points at 1.5 each: 218 gives 327, and 167 gives 250.5, rounded to 251.
  EXPECT_EQ(dialog_points(218), 327.0f);
  EXPECT_EQ(dialog_points(167), 251.0f);  // 250.5 to the nearest point
  // A huge width gives the same as 100000, so the result is capped at or below that size.
  EXPECT_EQ(dialog_points(INT32_MAX), dialog_points(100000));
}

// Colours are in BGR order, the order of the bytes read_back returns.
constexpr uint8_t kRed[3] = {0x00, 0x00, 0xFF};   // blue, green, red
constexpr uint8_t kBlue[3] = {0xFF, 0x00, 0x00};  // as repainted by 初期化

// The controls' places in the dialog below, in the order of its controls.
enum Index : size_t { kSlider, kCheck, kChoice, kEdit, kLink, kPicture, kReset, kOk, kCancel };

// Each test gets a fresh SdlPlatform with a 640 x 480 window under the dummy drivers, and told_
// collects every control id the dialog reports through on_change.
class SdlDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are set before init so that SDL picks the dummy drivers and needs no display or sound
    // device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_ = std::make_unique<SdlPlatform>();
    std::string error;
    ASSERT_TRUE(platform_->init(&error)) << error;
    WindowDesc window;
    window.client_width = 640;
    window.client_height = 480;
    ASSERT_TRUE(platform_->window_create(window));
  }

  // A 20 x 10 picture of one colour, packed BGR with no row padding.
  static std::vector<uint8_t> painted(const uint8_t* bgr) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 20 * 10; ++i) out.insert(out.end(), bgr, bgr + 3);
    return out;
  }

  // A sound-settings-like dialog whose 初期化 puts the slider back to 0 and repaints the picture.
  DialogDesc dialog() {
    DialogDesc d;
    d.name = "TESTDIALOG";
    d.title = "サウンド設定";
    d.width = 218;
    d.height = 167;
    d.default_id = 1;
    using K = DialogControl::Kind;
    // add returns a pointer into d.controls, and each caller uses it before the next add, because
    // a later push_back can reallocate the vector and leave it dangling.
    auto add = [&](K kind, int32_t id, Rect rect, std::string label) {
      DialogControl c;
      c.kind = kind;
      c.id = id;
      c.rect = rect;
      c.label = std::move(label);
      d.controls.push_back(std::move(c));
      return &d.controls.back();
    };
    // Controls are added in Index order, so d.controls[kSlider] and the layout's
    // controls.at(kSlider) name the same control.
    DialogControl* slider = add(K::kSlider, 1001, {10, 10, 150, 15}, "");
    slider->max = 1000;
    slider->value = 500;
    add(K::kCheck, 1004, {10, 30, 100, 10}, "男性の音声をＯＦＦ");
    add(K::kChoice, 1009, {10, 45, 120, 60}, "")->choices = {"標準", "60Hz 32Bit (640x480)"};
    add(K::kEdit, 1010, {10, 62, 150, 12}, "")->text = "editor";
    add(K::kLink, 1012, {10, 80, 198, 10}, "https://example.invalid/");
    DialogControl* picture = add(K::kPicture, 0, {10, 95, 20, 10}, "");
    picture->picture = painted(kRed);
    picture->picture_width = 20;
    picture->picture_height = 10;
    add(K::kButton, 1000, {10, 145, 50, 14}, "初期化");
    add(K::kButton, 1, {100, 145, 50, 14}, "OK");
    add(K::kButton, 2, {160, 145, 50, 14}, "ｷｬﾝｾﾙ");
    // Every reported id is recorded; only the 初期化 button, id 1000, resets the slider and swaps the
    // picture to blue.
    d.on_change = [this](DialogDesc& self, int32_t id) {
      told_.push_back(id);
      if (id != 1000) return;
      self.find(1001)->value = 0;
      self.controls[kPicture].picture = painted(kBlue);
    };
    return d;
  }

  static void push(SDL_Event e) { SDL_PushEvent(&e); }

  // Goes through push_left_click, so the window receives motion, press and release at the same
  // point.
  void click_at(int x, int y) { test::push_left_click(platform_->window_id(), x, y); }
  void click(const Rect& r) { click_at(r.x + r.w / 2, r.y + r.h / 2); }
  void click(size_t control) { click(platform_->form_layout().controls.at(control)); }

  // A press and a release, both queued before the dialog next reads its events.
  void key(SDL_Keycode sym, SDL_Scancode code) {
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = platform_->window_id();
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = sym;
      e.key.keysym.scancode = code;
      push(e);
    }
  }
  void type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = platform_->window_id();
    // strncpy leaves the last byte of the zero-initialised event as the terminator, so over-long
    // text is cut instead of left unterminated.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    push(e);
  }

  // Runs the dialog, one step each time it waits for input; a dialog still open after them is a
  // failure and is cancelled.
  int32_t run(DialogDesc& d, const std::vector<std::function<void()>>& steps) {
    size_t next = 0;
    int idle = 0;
    // The hook runs each time the dialog waits for input; one step per wait lets each action take
    // effect before the next.
    platform_->set_box_hook([&] {
      if (next < steps.size()) {
        steps[next++]();
      } else if (++idle > 4) {
        ADD_FAILURE() << "the dialog is still open";
        key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
      }
    });
    const int32_t answer = platform_->run_dialog(d);
    platform_->set_box_hook(nullptr);
    // A dialog that closed early leaves later steps untaken, and this check catches it.
    EXPECT_EQ(next, steps.size()) << "the dialog ended before every step was taken";
    return answer;
  }

  std::unique_ptr<SdlPlatform> platform_;
  std::vector<int32_t> told_;
};

TEST_F(SdlDialogTest, KeysAndTheCloseButtonEndIt) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int32_t answer;
  };
  // Return answers with default_id, 1; Escape and closing the window give kDialogCancel; a clicked
  // button answers with its own id.
  const Case cases[] = {
      {"Return", [this] { key(SDLK_RETURN, SDL_SCANCODE_RETURN); }, 1},
      {"Escape", [this] { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }, kDialogCancel},
      {"closing the window",
       [this] {
         SDL_Event close{};
         close.type = SDL_WINDOWEVENT;
         close.window.windowID = platform_->window_id();
         close.window.event = SDL_WINDOWEVENT_CLOSE;
         push(close);
       },
       kDialogCancel},
      {"ｷｬﾝｾﾙ", [this] { click(kCancel); }, 2},
  };
  for (const Case& c : cases) {
    DialogDesc d = dialog();
    EXPECT_EQ(run(d, {c.act}), c.answer) << c.what;
  }
  // None of these ways of ending the dialog reports a change.
  EXPECT_TRUE(told_.empty());
}

TEST_F(SdlDialogTest, ChangesAreWrittenBackAndToldAtOnce) {
  DialogDesc d = dialog();
  const std::vector<std::function<void()>> steps = {
      [&] {
        // A click 2 pixels from the slider's right end sets it to its maximum, 1000.
        const Rect r = platform_->form_layout().controls.at(kSlider);
        click_at(r.x + r.w - 2, r.y + r.h / 2);
      },
      [&] { click(kCheck); },
      [&] { click(kChoice); },
      // Escape closes the open list only; the dialog stays.
      [&] { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); },
      [&] {
        // The open list lives in form_layout().choices, which is empty once Escape has closed it.
        EXPECT_TRUE(platform_->form_layout().choices.empty());
        click(kChoice);
      },
      [&] { click(platform_->form_layout().choices.at(1)); },
      [&] { click(kLink); },
      [&] {
        // Into the field, and after its last letter.
        const Rect r = platform_->form_layout().controls.at(kEdit);
        click_at(r.x + r.w - 3, r.y + r.h / 2);
      },
      [&] { type("ｘ"); },
      [&] { key(SDLK_RETURN, SDL_SCANCODE_RETURN); },
  };
  EXPECT_EQ(run(d, steps), 1);
  // The choice is reported once, for the picked entry, even though its list opened twice; the
  // Return that ends the dialog adds nothing.
  EXPECT_EQ(told_, (std::vector<int32_t>{1001, 1004, 1009, 1012, 1010}));
  EXPECT_EQ(d.controls[kSlider].value, 1000);
  EXPECT_EQ(d.controls[kCheck].value, 1);
  EXPECT_EQ(d.controls[kChoice].value, 1);
  // The typed full-width letter lands after the last letter, where the click put the cursor.
  EXPECT_EQ(d.controls[kEdit].text, "editorｘ");
}

TEST_F(SdlDialogTest, AButtonThatDoesNotCloseIsToldAndTheDialogStaysWithItsPictureRepainted) {
  DialogDesc d = dialog();
  std::vector<uint8_t> bgr;
  int w = 0;
  int h = 0;
  Rect picture;
  Rect window;
  // Reads the whole window back and takes the pixel 10 right and 5 down from the picture's corner,
  // its centre, indexing packed rows of w pixels.
  auto colour_at_picture = [&] {
    EXPECT_TRUE(platform_->read_back(bgr, w, h));
    picture = platform_->form_layout().controls.at(kPicture);
    window = platform_->form_layout().dialog;
    const size_t at = (static_cast<size_t>(picture.y + 5) * w + picture.x + 10) * 3;
    return std::vector<uint8_t>(bgr.begin() + at, bgr.begin() + at + 3);
  };
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  EXPECT_EQ(run(d, {[&] {
                      before = colour_at_picture();
                      click(kReset);
                    },
                    [&] {
                      after = colour_at_picture();
                      click(kOk);
                    }}),
            1);
  // 初期化 is reported but does not end the dialog; the run goes on to the OK click.
  EXPECT_EQ(told_, std::vector<int32_t>{1000});
  EXPECT_EQ(d.controls[kSlider].value, 0);
  EXPECT_EQ(before, std::vector<uint8_t>(kRed, kRed + 3));
  EXPECT_EQ(after, std::vector<uint8_t>(kBlue, kBlue + 3));
  // Unscaled, at its corner: 15 by 142.5 dialog points into the client area under the title.
  EXPECT_EQ(picture.w, 20);
  EXPECT_EQ(picture.h, 10);
  // 10 dialog units at 1.5 points each give the offset of 15, while the picture keeps its 20 x 10
  // pixel size.
  EXPECT_EQ(picture.x - window.x, 15);
  // The dialog sits in the middle of the window: 327 points wide.
  EXPECT_EQ(window.x, (640 - 327) / 2);
}

TEST_F(SdlDialogTest, ADialogAfterABoxHasItsTextDrawnAndTheBoxesStillDo) {
  // The dialog face joins the atlas the box built.
  auto answer_box = [&] {
    // The hook presses Return at the box's first wait, which answers its only button.
    platform_->set_box_hook([&] { key(SDLK_RETURN, SDL_SCANCODE_RETURN); });
    EXPECT_EQ(platform_->message_box(BoxKind::kPlain, BoxButtons::kOk, "箱", "文"), BoxAnswer::kOk);
    platform_->set_box_hook(nullptr);
  };
  answer_box();
  DialogDesc d = dialog();
  int dark = 0;
  EXPECT_EQ(run(d, {[&] {
                  std::vector<uint8_t> bgr;
                  int w = 0;
                  int h = 0;
                  ASSERT_TRUE(platform_->read_back(bgr, w, h));
                  const Rect r = platform_->form_layout().controls.at(kOk);
                  // Counts pixels darker than 0x60 in every channel inside the OK button; more
                  // than 10 means its label was drawn.
                  for (int y = r.y; y < r.y + r.h; ++y) {
                    for (int x = r.x; x < r.x + r.w; ++x) {
                      const uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
                      dark += p[0] < 0x60 && p[1] < 0x60 && p[2] < 0x60;
                    }
                  }
                  key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                }}),
            1);
  EXPECT_GT(dark, 10) << "the letters of OK";
  // A second box after the dialog must still open and take Return.
  answer_box();
}

TEST(SdlDialogWithoutWindowTest, IsCancelledAtOnce) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlPlatform platform;
  std::string error;
  ASSERT_TRUE(platform.init(&error)) << error;
  bool waited = false;
  platform.set_box_hook([&] { waited = true; });
  DialogDesc d;
  d.title = "バージョン情報";
  EXPECT_EQ(platform.run_dialog(d), kDialogCancel);
  EXPECT_FALSE(waited);
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
