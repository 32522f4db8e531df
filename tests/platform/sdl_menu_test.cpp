// The SDL back end's menu bar under the dummy video driver: the strip above the picture, and the
// menu used with the mouse and the keyboard coming back as menu-command events.
#ifdef VOSTEL_HAVE_SDL

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/menu_bar.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl_clicks.h"

namespace vostel {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 100;
constexpr uint8_t kFrameBgr[3] = {0x20, 0x40, 0xC0};

MenuItem command(const char* label, int32_t id) {
  MenuItem item;
  item.label = label;
  item.command = id;
  return item;
}

std::vector<MenuItem> test_bar() {
  MenuItem file;
  file.label = "ファイル(&F)";
  file.children = {command("セーブ(&S)\tF2", 40009), MenuItem{},
                   command("終了(&X)\tAlt+F4", 40001)};
  file.children[0].enabled = false;
  MenuItem help;
  help.label = "ヘルプ(&H)";
  help.right = true;
  help.children = {command("ヘルプ(&H)", 40028)};
  return {file, command("オートプレイ(F6)", 40014), help};
}

class SdlMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_ = std::make_unique<SdlPlatform>();
    std::string error;
    ASSERT_TRUE(platform_->init(&error)) << error;
    WindowDesc desc;
    desc.title = "メニュー";
    desc.client_width = kWidth;
    desc.client_height = kHeight;
    desc.scale = ScaleMode::kStretch;
    ASSERT_TRUE(platform_->window_create(desc));
    frame_.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    for (size_t i = 0; i < frame_.size(); i += 3) {
      for (size_t c = 0; c < 3; ++c) frame_[i + c] = kFrameBgr[c];
    }
    platform_->present({frame_.data(), kWidth, kHeight, kWidth * 3}, {});
  }

  std::vector<Event> drain() {
    platform_->pump_events();
    std::vector<Event> out;
    for (Event e; platform_->poll_event(e);) out.push_back(e);
    return out;
  }

  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  void click_at(int x, int y) {
    ASSERT_TRUE(test::push_left_click(platform_->window_id(), x, y)) << SDL_GetError();
  }

  void key(SDL_Keycode sym, SDL_Scancode scancode) {
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = platform_->window_id();
      e.key.keysym.sym = sym;
      e.key.keysym.scancode = scancode;
      push(e);
    }
  }

  // Where the entry of that label or command was drawn last.
  const MenuSpot* spot(const std::string& label, int32_t command = 0) const {
    for (const MenuSpot& s : platform_->menu_spots()) {
      if ((command != 0 && s.command == command) || (command == 0 && s.label == label)) return &s;
    }
    return nullptr;
  }

  void click(const MenuSpot& s) { click_at(s.rect.x + s.rect.w / 2, s.rect.y + s.rect.h / 2); }

  // The menu loop waits for input as a box does; `step` answers it, and Escape ends a loop that
  // would otherwise wait on.
  void while_open(std::function<void()> step) {
    hook_calls_ = 0;
    platform_->set_box_hook([this, step] {
      const int calls = ++hook_calls_;
      if (calls == 1 && step) {
        step();
      } else if (calls > 20) {
        key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
      }
    });
  }

  std::vector<int32_t> commands(const std::vector<Event>& events) {
    std::vector<int32_t> out;
    for (const Event& e : events) {
      EXPECT_TRUE(e.type == EventType::kMenuCommand || e.type == EventType::kKeyUp ||
                  e.type == EventType::kMouseMove)
          << "event " << static_cast<int>(e.type);
      if (e.type == EventType::kMenuCommand) out.push_back(e.command);
    }
    return out;
  }

  std::unique_ptr<SdlPlatform> platform_;
  std::vector<uint8_t> frame_;
  int hook_calls_ = 0;
};

TEST_F(SdlMenuTest, TheStripSitsAboveThePictureOnceThereIsAMenu) {
  std::vector<uint8_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(platform_->read_back(shown, w, h));
  EXPECT_EQ(h, kHeight);  // no menu, no strip
  platform_->menu_set(test_bar());
  ASSERT_TRUE(platform_->read_back(shown, w, h));
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight + kMenuStripHeight);
  auto at = [&](int x, int y) { return &shown[(static_cast<size_t>(y) * w + x) * 3]; };
  int light = 0;
  int ink = 0;
  for (int y = 0; y < kMenuStripHeight; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = at(x, y);
      light += p[0] > 180 && p[1] > 180 && p[2] > 180 ? 1 : 0;
      ink += p[0] + p[1] + p[2] < 200 ? 1 : 0;
    }
  }
  EXPECT_GT(light, w * kMenuStripHeight / 2);
  EXPECT_GT(ink, 40);
  // The picture below, whole and unscaled.
  for (const int y : {kMenuStripHeight, kMenuStripHeight + kHeight - 1}) {
    for (const int x : {0, kWidth - 1}) {
      const uint8_t* p = at(x, y);
      EXPECT_EQ(p[0], kFrameBgr[0]) << x << "," << y;
      EXPECT_EQ(p[1], kFrameBgr[1]) << x << "," << y;
      EXPECT_EQ(p[2], kFrameBgr[2]) << x << "," << y;
    }
  }
  // Every entry of the bar is in the strip, the help menu at its right end.
  const MenuSpot* file = spot("ファイル(&F)");
  const MenuSpot* help = spot("ヘルプ(&H)");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_LT(file->rect.x, 10);
  EXPECT_GT(help->rect.x + help->rect.w, kWidth - 20);
  EXPECT_LE(help->rect.y + help->rect.h, kMenuStripHeight);
  // A click on the picture is the game's, a point of the picture.
  click_at(10, kMenuStripHeight + 5);
  const std::vector<Event> got = drain();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2].type, EventType::kMouseDown);
  EXPECT_EQ(got[got.size() - 2].y, 5);
}

TEST_F(SdlMenuTest, ItemsChosenWithTheMouseComeBackAsCommands) {
  platform_->menu_set(test_bar());
  // A command item of the bar itself.
  const MenuSpot* autoplay = spot("", 40014);
  ASSERT_NE(autoplay, nullptr);
  while_open(nullptr);
  click(*autoplay);
  EXPECT_EQ(commands(drain()), std::vector<int32_t>{40014});
  EXPECT_FALSE(platform_->menu_open());
  // An item of a menu: the menu opens on the press, the item is clicked in it.
  const MenuSpot* file = spot("ファイル(&F)");
  ASSERT_NE(file, nullptr);
  const MenuSpot file_spot = *file;
  while_open([&] {
    const MenuSpot* quit = spot("", 40001);
    ASSERT_NE(quit, nullptr);
    EXPECT_GT(quit->rect.y, kMenuStripHeight - 1);  // it dropped down below the strip
    click(*quit);
  });
  click(file_spot);
  EXPECT_EQ(commands(drain()), std::vector<int32_t>{40001});
  // A greyed item gives nothing; the click beside the menu closes it.
  while_open([&] {
    const MenuSpot* save = spot("", 40009);
    ASSERT_NE(save, nullptr);
    click(*save);
    click_at(kWidth - 5, kMenuStripHeight + kHeight - 5);
  });
  click(file_spot);
  EXPECT_EQ(commands(drain()), std::vector<int32_t>{});
  platform_->set_box_hook(nullptr);
}

TEST_F(SdlMenuTest, F10OpensTheMenuForTheKeyboard) {
  platform_->menu_set(test_bar());
  // F10, then Escape: closed without a command, and the game heard neither key go down.
  while_open([&] { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); });
  key(SDLK_F10, SDL_SCANCODE_F10);
  EXPECT_EQ(commands(drain()), std::vector<int32_t>{});
  // F10, then down to the first enabled item and Return.
  while_open([&] {
    key(SDLK_DOWN, SDL_SCANCODE_DOWN);
    key(SDLK_DOWN, SDL_SCANCODE_DOWN);
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  key(SDLK_F10, SDL_SCANCODE_F10);
  const std::vector<int32_t> chosen = commands(drain());
  EXPECT_EQ(chosen.size(), 1u);
  platform_->set_box_hook(nullptr);
}

TEST(SdlMenuTextTest, AccessKeysAndShortcuts) {
  std::string shortcut;
  EXPECT_EQ(menu_text("終了(&X)\tAlt+F4", &shortcut), "終了(X)");
  EXPECT_EQ(shortcut, "Alt+F4");
  EXPECT_EQ(menu_text("オートプレイ(F6)", &shortcut), "オートプレイ(F6)");
  EXPECT_EQ(shortcut, "");
  EXPECT_EQ(menu_text("A && B", &shortcut), "A & B");
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
