#ifdef VOSTEL_HAVE_SDL

#include "platform/sdl/sdl_platform.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/scaling.h"
#include "platform/sdl/sdl_keys.h"

namespace vostel {
namespace {

bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// ---- Keys -----------------------------------------------------------------------------------

TEST(SdlKeysTest, MapsToWindowsVirtualKeys) {
  struct Case {
    int32_t keycode;
    int32_t scancode;
    bool num_lock;
    int32_t vk;
  };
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
  for (const Case& c : cases) {
    EXPECT_EQ(virtual_key_from_sdl(c.keycode, c.scancode, c.num_lock), c.vk)
        << "keycode " << c.keycode << " scancode " << c.scancode << " num lock " << c.num_lock;
  }
}

// ---- Scaling --------------------------------------------------------------------------------

TEST(SdlScalingTest, PlacesThePicture) {
  struct Case {
    ScaleMode mode;
    int32_t out_w, out_h, pic_w, pic_h;
    Rect dest;
  };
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
    EXPECT_TRUE(r == c.dest) << c.out_w << "x" << c.out_h << " mode " << static_cast<int>(c.mode)
                             << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(SdlScalingTest, MapsWindowPointsBackToPicturePixels) {
  struct Case {
    Rect dest;
    int32_t x, y;
    PicturePoint want;
  };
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
    const PicturePoint p = output_to_picture(c.dest, 640, 480, c.x, c.y);
    EXPECT_EQ(p.x, c.want.x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want.y) << c.x << "," << c.y;
    EXPECT_EQ(p.inside, c.want.inside) << c.x << "," << c.y;
  }
}

// ---- The platform under the dummy video driver ----------------------------------------------

class SdlPlatformTest : public ::testing::Test {
 protected:
  void start(ScaleMode scale) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    scale_ = scale;
    platform_ = std::make_unique<SdlPlatform>();
    std::string error;
    ASSERT_TRUE(platform_->init(&error)) << error;
  }

  void create(int32_t w, int32_t h) {
    WindowDesc desc;
    desc.title = "テスト";
    desc.client_width = w;
    desc.client_height = h;
    desc.scale = scale_;
    ASSERT_TRUE(platform_->window_create(desc));
  }

  std::vector<Event> drain() {
    platform_->pump_events();
    std::vector<Event> out;
    for (Event e; platform_->poll_event(e);) out.push_back(e);
    return out;
  }

  std::unique_ptr<SdlPlatform> platform_;
  ScaleMode scale_ = ScaleMode::kFit;
};

// A 4x2 picture with padded rows in which every pixel and every channel differs.
struct TestFrame {
  static constexpr int32_t kStride = 16;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kStride * 2, 0xEE);
  explicit TestFrame(uint8_t seed) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        uint8_t* p = &bytes[y * kStride + x * 3];
        p[0] = static_cast<uint8_t>(seed + 20 * (x + 4 * y));
        p[1] = static_cast<uint8_t>(255 - p[0]);
        p[2] = static_cast<uint8_t>(seed * 3 + 37 * x + 101 * y);
      }
    }
  }
  FrameView view() const { return {bytes.data(), 4, 2, kStride}; }
  const uint8_t* pixel(int x, int y) const { return &bytes[y * kStride + x * 3]; }
};

TEST_F(SdlPlatformTest, PresentedFrameReadsBackPixelForPixel) {
  start(ScaleMode::kStretch);
  EXPECT_EQ(platform_->now_ms(), 100000u);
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
        EXPECT_EQ(shown[(y * 4 + x) * 3 + c], want[c]) << x << "," << y << " channel " << c;
      }
    }
  }

  // Only the damaged rectangles are taken from the next frame; one reaches past the edge.
  const TestFrame second(90);
  const Rect damaged[] = {{1, 1, 2, 1}, {3, 0, 5, 5}};
  platform_->present(second.view(), damaged);
  ASSERT_TRUE(platform_->read_back(shown, w, h));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool changed = (y == 1 && (x == 1 || x == 2)) || x == 3;
      const uint8_t* want = changed ? second.pixel(x, y) : first.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(shown[(y * 4 + x) * 3 + c], want[c]) << x << "," << y << " channel " << c;
      }
    }
  }
}

SDL_Event window_event(uint32_t window_id, SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id;
  e.window.event = static_cast<uint8_t>(what);
  return e;
}

SDL_Event button_event(uint32_t type, uint8_t button, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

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
  e.drop.file = file ? SDL_strdup(file) : nullptr;
  return e;
}

TEST_F(SdlPlatformTest, TurnsSdlEventsIntoEngineEvents) {
  start(ScaleMode::kFit);
  // A 4x2 picture fitted into 8x8: doubled, with bars of two pixels above and below.
  create(8, 8);
  platform_->present(TestFrame(1).view(), {});
  drain();
  const uint32_t window_id = platform_->window_id();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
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
  platform_->clipboard_set_text("セーブ 12");
  EXPECT_EQ(platform_->clipboard_text(), "セーブ 12");
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
