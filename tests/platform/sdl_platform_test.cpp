/*
 * Checks the SDL back end in two layers: pure helpers checked against tables (SDL keys to Windows
 * virtual-key codes, where the picture sits in the window and which picture pixel a window point
 * falls on, and how message-box text is broken into lines), then an SdlPlatform run under SDL's
 * dummy video and audio drivers. The platform tests present frames and read them back, push raw
 * SDL events and check the engine events that come out, and show message boxes drawn in the
 * window. SdlPlatformTest::start must run before create, since it sets the drivers and builds the
 * platform. SdlBoxTest presents a solid frame first, so any pixel that differs from it in a shot
 * belongs to the box, and answers each box through the box hook.
 */
#ifdef VOSTEL_HAVE_SDL

#include "platform/sdl/sdl_platform.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/message_box.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl_clicks.h"

namespace vostel {
namespace {

// Field-by-field equality, so the scaling table below can compare whole rectangles.
bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// ---- Keys -----------------------------------------------------------------------------------

TEST(SdlKeysTest, MapsToWindowsVirtualKeys) {
  // One row: the SDL keycode and scancode, the Num Lock state, and the code expected back, with 0
  // meaning the key has no mapping.
  struct Case {
    int32_t keycode;
    int32_t scancode;
    bool num_lock;
    int32_t vk;
  };
  // Reading the rows together: an ASCII letter keycode wins over its place (the French 'a' on the
  // Q key gives 'A'), but a non-Latin letter falls back to the place. The digit row goes by place
  // (the French '&' on the 1 key gives '1'). Keypad keys depend on Num Lock, and keys with no
  // match give 0.
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, true, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, true, 'Z'},
      {SDLK_a, SDL_SCANCODE_Q, true, 'A'},  // a French layout: the letter, not the place
      {0x0444, SDL_SCANCODE_A, true, 'A'},  // a Cyrillic layout: the place
      {SDLK_0, SDL_SCANCODE_0, true, '0'},
      {SDLK_9, SDL_SCANCODE_9, true, '9'},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, true, '1'},  // digit row of a French layout
      {SDLK_MINUS, SDL_SCANCODE_6, true, '6'},
      {SDLK_F1, SDL_SCANCODE_F1, true, 0x70},
      {SDLK_F12, SDL_SCANCODE_F12, true, 0x7B},
      {SDLK_F13, SDL_SCANCODE_F13, true, 0x7C},
      {SDLK_F24, SDL_SCANCODE_F24, true, 0x87},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, true, 0x0D},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true, 0x0D},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, 0x1B},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, true, 0x20},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true, 0x08},
      {SDLK_TAB, SDL_SCANCODE_TAB, true, 0x09},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true, 0x10},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, true, 0x10},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, true, 0x11},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, true, 0x11},
      {SDLK_LALT, SDL_SCANCODE_LALT, true, 0x12},
      {SDLK_RALT, SDL_SCANCODE_RALT, true, 0x12},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, true, 0x13},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, true, 0x14},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, true, 0x21},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, true, 0x22},
      {SDLK_END, SDL_SCANCODE_END, true, 0x23},
      {SDLK_HOME, SDL_SCANCODE_HOME, true, 0x24},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, true, 0x25},
      {SDLK_UP, SDL_SCANCODE_UP, true, 0x26},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 0x27},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, true, 0x28},
      {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, true, 0x2C},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, true, 0x2D},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, true, 0x2E},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, true, 0x60},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, true, 0x65},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, true, 0x69},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, true, 0x6A},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, true, 0x6B},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, true, 0x6D},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, true, 0x6E},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, true, 0x6F},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, false, 0x2D},  // without Num Lock the keypad navigates
      {SDLK_KP_2, SDL_SCANCODE_KP_2, false, 0x28},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, false, 0x26},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, false, 0x21},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, false, 0x2E},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, true, 0x90},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, true, 0x91},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, true, 0xBA},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, true, 0xBC},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, true, 0xBF},
      {SDLK_BACKSLASH, SDL_SCANCODE_INTERNATIONAL3, true, 0xDC},  // yen
      {SDLK_BACKSLASH, SDL_SCANCODE_INTERNATIONAL1, true, 0xE2},  // ro
      {SDLK_AT, SDL_SCANCODE_LEFTBRACKET, true, 0xC0},            // @ of a Japanese layout
      {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_INTERNATIONAL4), SDL_SCANCODE_INTERNATIONAL4, true,
       0x1C},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, true, 0},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, true, 0},
  };
  // Every mismatch is reported with all three inputs, so a failure names its row.
  for (const Case& c : cases) {
    EXPECT_EQ(virtual_key_from_sdl(c.keycode, c.scancode, c.num_lock), c.vk)
        << "keycode " << c.keycode << " scancode " << c.scancode << " num lock " << c.num_lock;
  }
}

// ---- Scaling --------------------------------------------------------------------------------

TEST(SdlScalingTest, PlacesThePicture) {
  // One row: mode, output size, picture size and the rectangle the picture must fill.
  struct Case {
    ScaleMode mode;
    int32_t out_w, out_h, pic_w, pic_h;
    Rect dest;
  };
  // Worked rows: fitting 640x480 into 1920x1080 takes the smaller ratio, min(3, 2.25) = 2.25,
  // giving 1440x1080 centred at x = (1920 - 1440) / 2 = 240. With kInteger the ratio is floored to
  // 2, giving 1280x960 at (320, 60). For 1279x959 it floors to 1, and the half pixel of (1279 -
  // 640) / 2 = 319.5 is dropped, giving 319. A zero-sized output or picture gives an empty
  // rectangle.
  const Case cases[] = {
      {ScaleMode::kFit, 640, 480, 640, 480, {0, 0, 640, 480}},
      {ScaleMode::kFit, 1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // pillarbox
      {ScaleMode::kFit, 800, 1000, 640, 480, {0, 200, 800, 600}},     // letterbox
      {ScaleMode::kFit, 320, 240, 640, 480, {0, 0, 320, 240}},        // shrunk
      {ScaleMode::kFit, 1001, 480, 640, 480, {180, 0, 640, 480}},
      {ScaleMode::kInteger, 1920, 1080, 640, 480, {320, 60, 1280, 960}},
      {ScaleMode::kInteger, 1279, 959, 640, 480, {319, 239, 640, 480}},
      {ScaleMode::kInteger, 320, 240, 640, 480, {-160, -120, 640, 480}},  // never below 1:1
      {ScaleMode::kStretch, 1920, 1080, 640, 480, {0, 0, 1920, 1080}},
      {ScaleMode::kFit, 0, 480, 640, 480, {0, 0, 0, 0}},  // minimised
      {ScaleMode::kFit, 640, 480, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rect r = picture_rect(c.mode, c.out_w, c.out_h, c.pic_w, c.pic_h);
    // Rect has no stream operator, so its fields are printed one by one on failure.
    EXPECT_TRUE(r == c.dest) << c.out_w << "x" << c.out_h << " mode " << static_cast<int>(c.mode)
                             << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(SdlScalingTest, MapsWindowPointsBackToPicturePixels) {
  // One row: where the picture is drawn, the output point, and the picture pixel expected with
  // whether it lies inside.
  struct Case {
    Rect dest;
    int32_t x, y;
    PicturePoint want;
  };
  // Each answer is the picture pixel under the output pixel's centre, rounded down. At scale 2, x
  // = 322 is 2.5 pixels in, and 2.5 / 2 = 1.25 gives pixel 1. At x = 319, -0.5 / 2 = -0.25 gives
  // -1, outside. At 1.5, y = 3 gives 3.5 / 1.5 = 2.33, so pixel 2.
  const Case cases[] = {
      // 640x480 doubled, centred in 1920x1080
      {{320, 60, 1280, 960}, 320, 60, {0, 0, true}},
      {{320, 60, 1280, 960}, 321, 61, {0, 0, true}},
      {{320, 60, 1280, 960}, 322, 62, {1, 1, true}},
      {{320, 60, 1280, 960}, 1599, 1019, {639, 479, true}},
      {{320, 60, 1280, 960}, 1600, 1019, {640, 479, false}},
      {{320, 60, 1280, 960}, 319, 500, {-1, 220, false}},  // on the left bar
      {{320, 60, 1280, 960}, 0, 0, {-160, -30, false}},
      // 640x480 at 1.5 (fit into 960x720): the picture pixel under the output pixel's centre
      {{0, 0, 960, 720}, 0, 0, {0, 0, true}},
      {{0, 0, 960, 720}, 2, 3, {1, 2, true}},
      {{0, 0, 960, 720}, 959, 719, {639, 479, true}},
      // shrunk to half: each output pixel's centre lies on the second of its two
      {{0, 0, 320, 240}, 0, 0, {1, 1, true}},
      {{0, 0, 320, 240}, 319, 239, {639, 479, true}},
      // stretched unevenly
      {{0, 0, 1280, 480}, 1279, 0, {639, 0, true}},
  };
  for (const Case& c : cases) {
    // The picture size is always 640x480 here, so only the destination changes between rows.
    const PicturePoint p = output_to_picture(c.dest, 640, 480, c.x, c.y);
    EXPECT_EQ(p.x, c.want.x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want.y) << c.x << "," << c.y;
    EXPECT_EQ(p.inside, c.want.inside) << c.x << "," << c.y;
  }
}

// ---- The platform under the dummy video driver ----------------------------------------------

class SdlPlatformTest : public ::testing::Test {
 protected:
  // The driver variables are set before SdlPlatform is built and initialised, so SDL starts with
  // the dummy drivers; a failed init stops the test with SDL's message.
  void start(ScaleMode scale) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    scale_ = scale;
    platform_ = std::make_unique<SdlPlatform>();
    std::string error;
    ASSERT_TRUE(platform_->init(&error)) << error;
  }

  // Opens a window of the given client size with the scale mode chosen in start; call only after
  // start.
  void create(int32_t w, int32_t h) {
    WindowDesc desc;
    desc.title = "テスト";
    desc.client_width = w;
    desc.client_height = h;
    desc.scale = scale_;
    ASSERT_TRUE(platform_->window_create(desc));
  }

  // Pumps SDL once, then polls until the platform's queue is empty, so each call returns only the
  // events new since the last drain.
  std::vector<Event> drain() {
    platform_->pump_events();
    std::vector<Event> out;
    for (Event e; platform_->poll_event(e);) out.push_back(e);
    return out;
  }

  std::unique_ptr<SdlPlatform> platform_;
  // Replaced by the argument to start before any window is created.
  ScaleMode scale_ = ScaleMode::kFit;
};

// A 4x2 picture with padded rows in which every pixel and every channel differs.
struct TestFrame {
  // A row of 4 pixels takes 12 bytes, so each 16-byte row ends in 4 padding bytes of 0xEE; these
  // must never reach the screen.
  static constexpr int32_t kStride = 16;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kStride * 2, 0xEE);
  // Different seeds give frames whose pixels differ, so a read-back shows which frame each pixel
  // came from.
  explicit TestFrame(uint8_t seed) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        uint8_t* p = &bytes[y * kStride + x * 3];
        // x + 4 * y numbers the pixels 0 to 7, so blue values sit 20 apart and stay distinct for
        // any seed. Green is 255 minus blue, and red changes by 37 per column and 101 per row.
        p[0] = static_cast<uint8_t>(seed + 20 * (x + 4 * y));
        p[1] = static_cast<uint8_t>(255 - p[0]);
        p[2] = static_cast<uint8_t>(seed * 3 + 37 * x + 101 * y);
      }
    }
  }
  // The frame is 4x2 pixels with 16-byte rows.
  FrameView view() const { return {bytes.data(), 4, 2, kStride}; }
  const uint8_t* pixel(int x, int y) const { return &bytes[y * kStride + x * 3]; }
};

TEST_F(SdlPlatformTest, PresentedFrameReadsBackPixelForPixel) {
  start(ScaleMode::kStretch);
  // The clock starts at 100000 when SDL starts; a loaded machine may let a millisecond or more
  // pass before this reading.
  const uint32_t now = platform_->now_ms();
  EXPECT_GE(now, 100000u);
  EXPECT_LT(now, 100000u + 60000u);
  // A 4x2 window under kStretch shows the frame at one output pixel per picture pixel, so
  // read-back compares exactly.
  create(4, 2);
  const TestFrame first(7);
  platform_->present(first.view(), {});

  std::vector<uint8_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(platform_->read_back(shown, w, h));
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t* want = first.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        // read_back packs its rows at 4 * 3 = 12 bytes, with the frame's padding gone.
        EXPECT_EQ(shown[(y * 4 + x) * 3 + c], want[c]) << x << "," << y << " channel " << c;
      }
    }
  }

  // Only the damaged rectangles are taken from the next frame; one reaches past the edge.
  const TestFrame second(90);
  // {1, 1, 2, 1} covers (1,1) and (2,1). {3, 0, 5, 5} is clipped to column 3 of both rows.
  const Rect damaged[] = {{1, 1, 2, 1}, {3, 0, 5, 5}};
  platform_->present(second.view(), damaged);
  ASSERT_TRUE(platform_->read_back(shown, w, h));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Matches the two damaged rectangles after clipping; every other pixel must still be the
      // first frame's.
      const bool changed = (y == 1 && (x == 1 || x == 2)) || x == 3;
      const uint8_t* want = changed ? second.pixel(x, y) : first.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(shown[(y * 4 + x) * 3 + c], want[c]) << x << "," << y << " channel " << c;
      }
    }
  }
}

// The event is zeroed first, so fields not set here read as 0.
SDL_Event window_event(uint32_t window_id, SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id;
  e.window.event = static_cast<uint8_t>(what);
  return e;
}

// The button event carries no window id.
SDL_Event button_event(uint32_t type, uint8_t button, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// preciseY carries fractional notches; the tests below show that two half notches make one engine
// event.
SDL_Event wheel_event(float notches, uint32_t direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = notches;
  e.wheel.direction = direction;
  return e;
}

SDL_Event drop_event(uint32_t type, const char* file) {
  SDL_Event e{};
  e.type = type;
  // The file name is a heap copy made with SDL_strdup, as SDL's own drop events carry; begin and
  // complete carry none.
  e.drop.file = file ? SDL_strdup(file) : nullptr;
  return e;
}

TEST_F(SdlPlatformTest, TurnsSdlEventsIntoEngineEvents) {
  start(ScaleMode::kFit);
  // A 4x2 picture fitted into 8x8: doubled, with bars of two pixels above and below.
  create(8, 8);
  // A frame must have been presented for points to map to the picture; the drain discards whatever
  // the window creation queued.
  platform_->present(TestFrame(1).view(), {});
  drain();
  const uint32_t window_id = platform_->window_id();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  // Traces: the left press at (1,0) lies in the top bar ((0 - 2 + 0.5) / 2 gives row -1), so
  // neither it nor its release arrives. The right press at (5,3) maps to (5.5 / 2, 1.5 / 2), i.e.
  // (2, 0). The release at (7,7) maps to (3, 2), a row below the 2-row picture, yet it is still
  // reported.
  const SDL_Event pushed[] = {
      key,
      button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0),  // on the bar: not a click
      button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 0),
      button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 3),
      button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 7),  // released on the bar
      wheel_event(0.5f, SDL_MOUSEWHEEL_NORMAL),
      wheel_event(0.5f, SDL_MOUSEWHEEL_NORMAL),
      wheel_event(2.0f, SDL_MOUSEWHEEL_FLIPPED),
      drop_event(SDL_DROPBEGIN, nullptr),
      drop_event(SDL_DROPFILE, "/tmp/a.txt"),
      drop_event(SDL_DROPFILE, "/tmp/日本.txt"),
      drop_event(SDL_DROPCOMPLETE, nullptr),
      window_event(window_id, SDL_WINDOWEVENT_FOCUS_LOST),
      window_event(window_id, SDL_WINDOWEVENT_CLOSE),
  };
  for (SDL_Event e : pushed) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);

  const std::vector<Event> got = drain();
  // Eight events: the key, the right press and release, two wheel events (the two half notches
  // summed into one), one drop with both files, the focus loss, and a single close for the window
  // close and the quit.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].type, EventType::kKeyDown);
  EXPECT_EQ(got[0].key, 0x0D);
  EXPECT_GE(got[0].time, 100000u);
  EXPECT_EQ(got[1].type, EventType::kMouseDown);
  EXPECT_EQ(got[1].button, MouseButton::kRight);
  EXPECT_EQ(got[1].x, 2);
  EXPECT_EQ(got[1].y, 0);
  EXPECT_EQ(got[2].type, EventType::kMouseUp);
  EXPECT_EQ(got[2].x, 3);
  EXPECT_EQ(got[2].y, 2);  // below the picture
  EXPECT_EQ(got[3].type, EventType::kWheel);
  // 120 per notch: two halves give +120, and a flipped direction turns 2.0 notches into -240.
  EXPECT_EQ(got[3].wheel, 120);
  EXPECT_EQ(got[4].type, EventType::kWheel);
  EXPECT_EQ(got[4].wheel, -240);
  EXPECT_EQ(got[5].type, EventType::kDropFiles);
  EXPECT_EQ(got[5].files, (std::vector<std::string>{"/tmp/a.txt", "/tmp/日本.txt"}));
  EXPECT_EQ(got[6].type, EventType::kFocus);
  EXPECT_FALSE(got[6].focused);
  EXPECT_EQ(got[7].type, EventType::kClose);  // window close and quit together: once
}

TEST_F(SdlPlatformTest, ClipboardKeepsUtf8Text) {
  start(ScaleMode::kFit);
  // The text mixes multibyte UTF-8 with ASCII, so any re-encoding on the way through the clipboard
  // would show.
  platform_->clipboard_set_text("セーブ 12");
  EXPECT_EQ(platform_->clipboard_text(), "セーブ 12");
}

// ---- Message boxes drawn in the window --------------------------------------------------------

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// repeat marks a key held since an earlier press, which boxes must ignore.
SDL_Event key_event(uint32_t type, SDL_Keycode sym, SDL_Scancode scancode, bool repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

struct Shot {
  std::vector<uint8_t> bgr;
  int w = 0;
  int h = 0;
  // Rows are w pixels of 3 bytes with no padding; y is widened to size_t before multiplying.
  const uint8_t* at(int x, int y) const { return &bgr[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Half-open: x = r.x + r.w is already outside.
bool inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Pixels of `r` for which `pick` holds, given blue, green, red.
int count_in(const Shot& shot, const Rect& r, const std::function<bool(int, int, int)>& pick) {
  int n = 0;
  // The loops are clamped to the shot, so a rectangle reaching past the picture counts only the
  // part that is visible.
  for (int y = std::max(0, r.y); y < std::min(shot.h, r.y + r.h); ++y) {
    for (int x = std::max(0, r.x); x < std::min(shot.w, r.x + r.w); ++x) {
      const uint8_t* p = shot.at(x, y);
      if (pick(p[0], p[1], p[2])) ++n;
    }
  }
  return n;
}

TEST(SdlBoxTextTest, BreaksLinesAsWindowsDoes) {
  struct Case {
    const char* text;
    float width;
    const char* lines;
  };
  // Half-width characters are 1 wide, the others 2.
  const Case cases[] = {
      {"abc def ghi", 7, "abc def\nghi"},
      {"ab  cd", 3, "ab\ncd"},  // the spaces at the break go
      {"abcdefgh", 3, "abc\ndef\ngh"},
      {"あいうえお", 6, "あいう\nえお"},
      {"ファイル data を開けません", 12, "ファイル\ndata を開け\nません"},
      {"あいう。えお", 6, "あい\nう。え\nお"},    // no line starts with a full stop
      {"あいう「えお」", 8, "あいう\n「えお」"},  // nor does one end with an opening bracket
      {"あきゃ", 4, "あ\nきゃ"},                  // nor start with a small kana
      {"a\r\n\nb", 10, "a\n\nb"},
      {"", 10, ""},
  };
  // Below 0x80 counts as half width (1); every other code point counts as 2.
  auto advance = [](char32_t c) { return c < 0x80 ? 1.0f : 2.0f; };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_box_text(c.text, c.width, advance), c.lines) << c.text;
  }
}

class SdlBoxTest : public SdlPlatformTest {
 protected:
  // 480x320 fits its own window at scale 1, so shot pixels are frame pixels.
  static constexpr int32_t kWidth = 480;
  static constexpr int32_t kHeight = 320;
  static constexpr uint8_t kFrameBgr[3] = {0x30, 0x90, 0x60};

  // Every pixel of the presented frame is kFrameBgr, so any other colour in a shot was drawn by
  // the box.
  void SetUp() override {
    start(ScaleMode::kFit);
    create(kWidth, kHeight);
    frame_.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = kFrameBgr[i % 3];
    platform_->present({frame_.data(), kWidth, kHeight, kWidth * 3}, {});
    drain();
  }

  // Shows a box; `act` runs when it first waits for input and is to answer it.
  BoxAnswer box(BoxKind kind, BoxButtons buttons, const std::string& text,
                const std::function<void()>& act) {
    // The hook runs each time the box waits for input. The first wait runs act. From the sixth
    // wait on, the test is failed and a window close is pushed, so the box ends instead of waiting
    // forever. The hook is removed once the box returns, so later waits do not reach this lambda's
    // dead locals.
    int waits = 0;
    platform_->set_box_hook([&] {
      if (waits++ == 0) return act();
      if (waits > 5) {
        ADD_FAILURE() << "the box is still open";
        push(window_event(platform_->window_id(), SDL_WINDOWEVENT_CLOSE));
      }
    });
    const BoxAnswer answer = platform_->message_box(kind, buttons, "確認", text);
    platform_->set_box_hook(nullptr);
    return answer;
  }

  Shot shoot() {
    Shot shot;
    EXPECT_TRUE(platform_->read_back(shot.bgr, shot.w, shot.h));
    return shot;
  }

  void click(const Rect& r) {
    test::push_left_click(platform_->window_id(), r.x + r.w / 2, r.y + r.h / 2);
  }

  // An exact match with the frame colour; anti-aliased or box pixels never match.
  bool frame_pixel(const uint8_t* p) const {
    return p[0] == kFrameBgr[0] && p[1] == kFrameBgr[1] && p[2] == kFrameBgr[2];
  }

  std::vector<uint8_t> frame_;
};

TEST_F(SdlBoxTest, DrawsTheBoxOverTheLastFrameInJapanese) {
  // Two characters outside ImGui's common kanji: a second-level kanji and an NEC extension.
  const std::string text = "鰯①漢字テスト\n二行目";
  Shot shot;
  BoxLayout layout;
  const BoxAnswer answer = box(BoxKind::kError, BoxButtons::kOk, text, [&] {
    shot = shoot();
    layout = platform_->box_layout();
    // Only the key press is pushed; that alone must answer with the one OK button.
    push(key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, false));
  });
  EXPECT_EQ(answer, BoxAnswer::kOk);
  ASSERT_EQ(shot.w, kWidth);
  ASSERT_EQ(shot.h, kHeight);

  const Rect& b = layout.box;
  ASSERT_GT(b.w, 0);
  ASSERT_GT(b.h, 0);
  // Centred to within a pixel, allowing for odd widths halved by integer division.
  EXPECT_NEAR(b.x + b.w / 2, kWidth / 2, 1);
  EXPECT_NEAR(b.y + b.h / 2, kHeight / 2, 1);
  int changed_outside = 0;
  for (int y = 0; y < shot.h; ++y) {
    for (int x = 0; x < shot.w; ++x) {
      // Any pixel outside the box's rectangle that differs from the frame means the box drew
      // beyond its own bounds.
      if (!inside(b, x, y) && !frame_pixel(shot.at(x, y))) ++changed_outside;
    }
  }
  EXPECT_EQ(changed_outside, 0) << "the frame around the box must show unchanged";
  EXPECT_FALSE(frame_pixel(shot.at(b.x + b.w / 2, b.y + b.h / 2)));

  // Every character found in the font is a full em wide; a missing one would be a narrow '?'.
  const int em = 16;
  const Rect& t = layout.text;
  // The first line has 7 characters, so the text must be at least about 7 em wide, and two lines
  // need at least 2 em.
  EXPECT_GE(t.w, 7 * em - 1);
  EXPECT_GE(t.h, 2 * em);
  auto ink = [](int blue, int green, int red) { return blue + green + red < 200; };
  for (int cell = 0; cell < 7; ++cell) {
    // Each em-wide cell of the first line must hold more than 8 dark pixels (channel sum under
    // 200), so no character is blank.
    EXPECT_GT(count_in(shot, {t.x + cell * em, t.y, em, em}, ink), 8) << "character " << cell;
  }
  EXPECT_GT(count_in(shot, {t.x, t.y + em, 3 * em, t.h - em}, ink), 20) << "second line";
  ASSERT_EQ(layout.buttons.size(), 1u);
  EXPECT_TRUE(inside(b, layout.buttons[0].x, layout.buttons[0].y));

  // Once answered, the box leaves the picture as it was.
  const Shot after = shoot();
  int changed = 0;
  for (int y = 0; y < after.h; ++y) {
    for (int x = 0; x < after.w; ++x) changed += frame_pixel(after.at(x, y)) ? 0 : 1;
  }
  EXPECT_EQ(changed, 0);
}

TEST_F(SdlBoxTest, ShowsTheIconOfEachKind) {
  using Pick = std::function<bool(int, int, int)>;
  // Colour tests on blue, green, red; their ranges do not overlap, so a pixel matches at most one.
  const Pick red = [](int b, int g, int r) { return r > 180 && g < 90 && b < 90; };
  const Pick yellow = [](int b, int g, int r) { return r > 200 && g > 160 && b < 80; };
  const Pick blue = [](int b, int g, int r) { return b > 150 && g < 110 && r < 60; };
  struct Case {
    BoxKind kind;
    // Points at one of the three picks, so each can be matched by address below.
    const Pick* shown;  // nullptr: no icon at all
  };
  const Case cases[] = {{BoxKind::kPlain, nullptr},
                        {BoxKind::kWarning, &yellow},
                        {BoxKind::kError, &red},
                        {BoxKind::kQuestion, &blue}};
  for (const Case& c : cases) {
    Shot shot;
    Rect area;
    box(c.kind, BoxButtons::kOk, "テキスト", [&] {
      shot = shoot();
      area = platform_->box_layout().box;
      // Escape answers a single-OK box, as the next test's table confirms.
      push(key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false));
    });
    for (const Pick* pick : {&red, &yellow, &blue}) {
      const int n = count_in(shot, area, *pick);
      // Pointer identity: only the kind's own colour may appear, and a plain box must show none of
      // the three.
      if (pick == c.shown) {
        EXPECT_GT(n, 100) << box_kind_name(c.kind);
      } else {
        EXPECT_EQ(n, 0) << box_kind_name(c.kind);
      }
    }
  }
}

TEST_F(SdlBoxTest, AnswersKeysClicksAndClosing) {
  enum class Input {
    kReturn,
    kEscape,
    kClickFirst,
    kClickSecond,
    kCloseWindow,
    kQuit,  // a signal, not the window's close button
    kHeldReturn,
  };
  struct Case {
    BoxButtons buttons;
    Input input;
    BoxAnswer answer;
  };
  // Escape and closing pick the last choice (Cancel or No), except a lone OK, which every input
  // answers. Return and the first click pick the first choice.
  const Case cases[] = {
      {BoxButtons::kOk, Input::kReturn, BoxAnswer::kOk},
      {BoxButtons::kOk, Input::kEscape, BoxAnswer::kOk},
      {BoxButtons::kOk, Input::kClickFirst, BoxAnswer::kOk},
      {BoxButtons::kOk, Input::kCloseWindow, BoxAnswer::kOk},
      {BoxButtons::kOkCancel, Input::kReturn, BoxAnswer::kOk},
      {BoxButtons::kOkCancel, Input::kEscape, BoxAnswer::kCancel},
      {BoxButtons::kOkCancel, Input::kClickFirst, BoxAnswer::kOk},
      {BoxButtons::kOkCancel, Input::kClickSecond, BoxAnswer::kCancel},
      {BoxButtons::kOkCancel, Input::kCloseWindow, BoxAnswer::kCancel},
      {BoxButtons::kYesNo, Input::kReturn, BoxAnswer::kYes},
      {BoxButtons::kYesNo, Input::kEscape, BoxAnswer::kNo},
      {BoxButtons::kYesNo, Input::kClickFirst, BoxAnswer::kYes},
      {BoxButtons::kYesNo, Input::kClickSecond, BoxAnswer::kNo},
      {BoxButtons::kYesNo, Input::kCloseWindow, BoxAnswer::kNo},
      {BoxButtons::kYesNo, Input::kHeldReturn, BoxAnswer::kNo},
      {BoxButtons::kYesNo, Input::kQuit, BoxAnswer::kNo},
      {BoxButtons::kRetryCancel, Input::kReturn, BoxAnswer::kRetry},
      {BoxButtons::kRetryCancel, Input::kEscape, BoxAnswer::kCancel},
      {BoxButtons::kRetryCancel, Input::kClickFirst, BoxAnswer::kRetry},
      {BoxButtons::kRetryCancel, Input::kClickSecond, BoxAnswer::kCancel},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(box_buttons_name(c.buttons)) + " input " +
                             std::to_string(static_cast<int>(c.input));
    const BoxAnswer answer = box(BoxKind::kQuestion, c.buttons, "続けますか？", [&] {
      const BoxLayout& layout = platform_->box_layout();
      // The box must lay out one button per choice before any input is sent.
      ASSERT_EQ(layout.buttons.size(), box_choices(c.buttons).size()) << what;
      switch (c.input) {
        case Input::kReturn:
          push(key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, false));
          push(key_event(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, false));
          break;
        case Input::kEscape:
          push(key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false));
          break;
        case Input::kClickFirst:
          click(layout.buttons.front());
          break;
        case Input::kClickSecond:
          click(layout.buttons.back());
          break;
        case Input::kCloseWindow: {
          // Closing the last window brings a quit along.
          push(window_event(platform_->window_id(), SDL_WINDOWEVENT_CLOSE));
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          push(quit);
          break;
        }
        case Input::kQuit: {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          push(quit);
          break;
        }
        case Input::kHeldReturn:
          // Held since before the box: its repeats must not answer.
          push(key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, true));
          // The repeat is pushed first; only the fresh Escape answers, giving No rather than Yes.
          push(key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false));
          break;
      }
    });
    EXPECT_EQ(answer, c.answer) << what;
    // The box took the input; the engine hears nothing of it but a signal to end.
    int closes = 0;
    // Draining right after the box shows what leaked through: no key or mouse press may reach the
    // engine.
    for (const Event& e : drain()) {
      EXPECT_TRUE(e.type != EventType::kKeyDown && e.type != EventType::kMouseDown)
          << what << ": event " << static_cast<int>(e.type);
      closes += e.type == EventType::kQuit ? 1 : 0;
    }
    // Only a bare quit passes through, once; counted as kQuit events.
    EXPECT_EQ(closes, c.input == Input::kQuit ? 1 : 0) << what;
  }
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
