// The spine of the runtime: the start-up sequence, the passes of the game (pass reset, start
// module, start event, run cycle) and the orderly end. What each subsystem does at those steps
// is its row in the lifecycle list (shell/lifecycle.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vostel {

struct Engine;

// The event every registered handler gets at the start of a pass.
inline constexpr uint32_t kStartEventHash = 0x38579896;

struct ShellOptions {
  std::string debug_argument;             // "/DEBUG:<n>" as given, or empty
  std::optional<uint32_t> exit_after_ms;  // end with exit code 124 after this long
  bool fullscreen = false;                // start in full screen
  ScaleMode scale = ScaleMode::kFit;
};

// The shell's own state: the options, the window and its front page.
struct Shell {
  ShellOptions options;
  uint32_t started_at = 0;  // the clock at start-up (for --exit-after)
  bool first_pass = true;
  // Set once the start-up has got far enough that an error box leaves full screen and Cancel in
  // a retry-or-quit box releases the game's state before the program ends.
  bool reports_armed = false;
  uint64_t picture_cache_limit = 0;  // bytes of decoded pictures kept
  // The client size of the window.
  int32_t width = 640;
  int32_t height = 480;
  // The script position last shown in the title (the module's name without extension), which
  // F11 opens in the editor.
  std::string position_module;
  int32_t position_line = 0;
};

// Runs a game folder the way the engine does, from the data sources to the end of the program.
// Never returns: the program ends through system_end, the window's close, or Cancel in an error
// box.
[[noreturn]] void run_game(Engine& engine);

// Points thread 0 at the start module (or the one-shot override) and sends the start event with
// `loaded` (1 after a load) and the value saved with the game (0 on a fresh start).
void start_pass(Engine& engine, int32_t first_value, int32_t loaded);

// shutdown_release, modules freed, settings stored, then the process ends with `code`.
[[noreturn]] void orderly_end(Engine& engine, int code);

}  // namespace vostel
