// vostel: runs a game folder.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/host_path.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/sources.h"
#include "shell/engine.h"
#include "shell/startup.h"
#include "text/engine_text.h"
#include "vostel/options.h"
#ifdef VOSTEL_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace vostel {
namespace {

// Builds the headless platform from the options, loading the input script and the dialog answers.
// Otherwise it opens the SDL window. On any failure it prints the reason and returns nullptr,
// which main turns into exit code 1.
std::unique_ptr<Platform> make_platform(const Options& o) {
  if (o.headless) {
    HeadlessOptions h;
    h.virtual_clock = o.virtual_clock;
    h.on_error = o.on_error;
    h.box_answers = o.box_answers;
    h.box_log_path = o.box_log;
    h.frames_dir = o.frames_dir;
    h.display_modes = o.display_modes;
    h.mute = o.mute;
    h.audio_out = o.audio_out;
    auto platform = std::make_unique<HeadlessPlatform>(h);
    // Without --input no events are loaded.
    if (!o.input_file.empty()) {
      std::string error;
      if (!platform->load_input_file(o.input_file, &error)) {
        std::fprintf(stderr, "vostel: %s\n", error.c_str());
        return nullptr;
      }
    }
    // Without --dialog-answers no answers are loaded.
    if (!o.dialog_answers.empty()) {
      std::string error;
      if (!platform->load_dialog_answers(o.dialog_answers, &error)) {
        std::fprintf(stderr, "vostel: %s\n", error.c_str());
        return nullptr;
      }
    }
    return platform;
  }
#ifdef VOSTEL_HAVE_SDL
  SdlOptions s;
  s.mute = o.mute;
  // The SDL platform takes only the mute flag and the deadline. The other options are read by the
  // headless platform alone.
  s.exit_after_ms = o.exit_after_ms;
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

int run(const Options& o, Platform& platform) {
  Engine engine(platform, host_absolute(o.game_dir));
  // Without --save-dir the engine keeps the save folder it chose itself. With it, the folder is
  // created before the game runs.
  if (!o.save_dir.empty()) {
    engine.sources->save_dir = host_absolute(o.save_dir);
    host_make_folders(engine.sources->save_dir);
  }
  engine.shell->options.debug_argument = o.debug_arg;
  engine.shell->options.exit_after_ms = o.exit_after_ms;
  engine.shell->options.fullscreen = o.fullscreen;
  engine.shell->options.scale = o.scale;
  if (o.text_log) {
    // Each text line is written to stdout with a newline and flushed at once, so a reader on a
    // pipe gets every line as it is printed.
    engine.text->text_log = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  run_game(engine);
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
  // A mistyped folder is said as such, before a window (or its absence) has a say.
  if (!vostel::host_is_dir(options->game_dir)) {
    std::fprintf(stderr, "vostel: '%s' is not a folder\n", options->game_dir.c_str());
    return 1;
  }
  // Built only after the folder check, so a mistyped folder gives exit code 1 without a window
  // being opened.
  auto platform = vostel::make_platform(*options);
  if (!platform) return 1;
  // SDL turns these signals into its quit event itself.
  if (options->headless) vostel::termination_signals_install();
  const int code = vostel::run(*options, *platform);
  // run's code is passed to the platform's exit_process instead of being returned from main.
  platform->exit_process(code);
}
