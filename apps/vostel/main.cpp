// vostel: runs a game folder.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/host_path.h"
#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "shell/engine.h"
#include "vostel/options.h"
#ifdef VOSTEL_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace vostel {
namespace {

std::unique_ptr<Platform> make_platform(const Options& o) {
  if (o.headless) {
    HeadlessOptions h;
    h.virtual_clock = o.virtual_clock;
    h.on_error = o.on_error;
    h.box_log_path = o.box_log;
    h.frames_dir = o.frames_dir;
    auto platform = std::make_unique<HeadlessPlatform>(h);
    if (!o.input_file.empty()) {
      std::string error;
      if (!platform->load_input_file(o.input_file, &error)) {
        std::fprintf(stderr, "vostel: %s\n", error.c_str());
        return nullptr;
      }
    }
    return platform;
  }
#ifdef VOSTEL_HAVE_SDL
  SdlOptions s;
  s.mute = o.mute;
  auto platform = std::make_unique<SdlPlatform>(s);
  std::string error;
  if (!platform->init(&error)) {
    std::fprintf(stderr, "vostel: cannot open a window (%s); try --headless\n", error.c_str());
    return nullptr;
  }
  return platform;
#else
  std::fprintf(stderr, "vostel: this build has no window back end; use --headless\n");
  return nullptr;
#endif
}

// Until the interpreter arrives the engine shows its window, black, until it is closed.
int run(const Options& o, Platform& platform) {
  if (!host_is_dir(o.game_dir)) {
    std::fprintf(stderr, "vostel: '%s' is not a folder\n", o.game_dir.c_str());
    return 1;
  }
  Engine engine(platform, host_absolute(o.game_dir));
  engine.sources.save_dir = o.save_dir.empty() ? "" : host_absolute(o.save_dir);
  if (!engine.sources.save_dir.empty()) host_make_folders(engine.sources.save_dir);
  sources_register_startup(engine);

  WindowDesc desc;
  desc.title = "vostel";
  desc.fullscreen = o.fullscreen;
  desc.scale = o.scale;
  if (!platform.window_create(desc)) {
    std::fprintf(stderr, "vostel: cannot create the window\n");
    return 1;
  }
  const int32_t w = desc.client_width;
  const int32_t h = desc.client_height;
  const int32_t stride = (w * 3 + 3) & ~3;
  const std::vector<uint8_t> black(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  const FrameView frame{black.data(), w, h, stride};
  const uint32_t start = platform.now_ms();
  for (;;) {
    platform.present(frame, {});
    platform.pump_events();
    for (Event e; platform.poll_event(e);) {
      if (e.type == EventType::kClose) return 0;
    }
    if (o.exit_after_ms && platform.now_ms() - start >= *o.exit_after_ms) return 124;
    platform.sleep_ms(16);
  }
}

}  // namespace
}  // namespace vostel

int main(int argc, char** argv) {
  std::string error;
  const auto options =
      vostel::parse_options(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "vostel: %s\n%s", error.c_str(), vostel::kHelpText);
    return 2;
  }
  if (options->help) {
    std::fputs(vostel::kHelpText, stdout);
    return 0;
  }
  auto platform = vostel::make_platform(*options);
  if (!platform) return 1;
  const int code = vostel::run(*options, *platform);
  platform->exit_process(code);
}
