// The file chooser of the SDL back end, under SDL's dummy video driver: which names it lists,
// and how Return, the overwrite question and Escape answer it.
#ifdef VOSTEL_HAVE_SDL

#include "platform/sdl/file_chooser.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "common/host_path.h"
#include "platform/sdl/sdl_platform.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

void push_key(SDL_Keycode sym, SDL_Scancode scancode) {
  for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
}

TEST(SdlFileChooserTest, PatternsMatchTheEndWithoutRegardToCase) {
  const std::vector<std::string> bmp{"*.bmp"};
  EXPECT_TRUE(file_pattern_matches(bmp, "a.bmp"));
  EXPECT_TRUE(file_pattern_matches(bmp, "A.BMP"));
  EXPECT_FALSE(file_pattern_matches(bmp, "a.bmpx"));
  EXPECT_FALSE(file_pattern_matches(bmp, "bmp"));
  EXPECT_TRUE(file_pattern_matches({}, "anything"));
  EXPECT_TRUE(file_pattern_matches({"*.*"}, "noext"));
  EXPECT_TRUE(file_pattern_matches({"*.sav", "*.bmp"}, "x.bmp"));
}

TEST(SdlFileChooserTest, ReturnTakesTheNameEscapeCancelsAndOverwritingIsAsked) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlPlatform platform;
  std::string error;
  ASSERT_TRUE(platform.init(&error)) << error;
  WindowDesc window;
  window.client_width = 640;
  window.client_height = 480;
  ASSERT_TRUE(platform.window_create(window));
  test::TempDir dir;
  test::write_file(dir / "taken.bmp", "x");
  test::write_file(dir / "notes.txt", "x");
  host_make_folders(dir / "sub");

  FileDialogDesc desc;
  desc.kind = FileDialogKind::kSave;
  desc.title = "画面の保存(キャプチャ)";
  desc.folder = dir.path();
  desc.patterns = {"*.bmp"};
  FileChooser listed = file_chooser_open(desc);
  EXPECT_EQ(listed.folders, std::vector<std::string>{"sub"});
  EXPECT_EQ(listed.files, std::vector<std::string>{"taken.bmp"});

  // (proposed name, keys pressed one after the other as the chooser waits, the answer)
  struct Case {
    std::string name;
    std::vector<SDL_Keycode> keys;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"shot.bmp", {SDLK_RETURN}, dir / "shot.bmp"},
      {"shot", {SDLK_RETURN}, dir / "shot.bmp"},  // the pattern's extension is added
      {"shot.bmp", {SDLK_ESCAPE}, std::nullopt},
      // An existing file is asked about; Escape then cancels the whole dialog.
      {"taken.bmp", {SDLK_RETURN, SDLK_ESCAPE}, std::nullopt},
  };
  for (const Case& c : cases) {
    desc.file_name = c.name;
    size_t next = 0;
    int waits = 0;
    platform.set_box_hook([&] {
      if (next < c.keys.size()) {
        const SDL_Keycode k = c.keys[next++];
        push_key(k, k == SDLK_RETURN ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE);
      } else if (++waits > 5) {
        ADD_FAILURE() << "the chooser is still open for " << c.name;
        push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
      }
    });
    EXPECT_EQ(platform.file_dialog(desc), c.answer) << c.name;
    platform.set_box_hook(nullptr);
  }
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
