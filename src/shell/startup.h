// The spine of the runtime: the start-up sequence, the passes of the game (pass reset, start
// module, start event, run cycle) and the orderly end. Subsystems that are not built yet are
// reached through `ShellHooks`, which do nothing until their code fills them.
#pragma once

#include <cstdint>
#include <functional>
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

// Steps of the start-up and the passes that belong to subsystems built later.
struct ShellHooks {
  std::function<void(Engine&)> sound_open;            // the sound device
  std::function<void(Engine&)> sound_reset;           // every pass reset and the orderly end
  std::function<void(Engine&)> pass_reset;            // sprites, text, save states, menu state
  std::function<void(Engine&)> read_system_data;      // persistent variables, first pass only
  std::function<void(Engine&)> write_system_data;     // the orderly end
  std::function<void(Engine&)> write_glyph_cache;     // the orderly end
  std::function<void(Engine&)> make_permanent;        // pages and sprites of the initialiser
  std::function<void(Engine&)> restore_saved_game;    // after a load request
  std::function<int32_t(Engine&)> saved_start_value;  // the start event's first value after a load
  std::function<void(Engine&)> release_graphics;      // sprites and fonts at the orderly end
};

// The shell's own state: the window, the front page, the handler chain.
struct Shell {
  ShellOptions options;
  ShellHooks hooks;
  uint32_t started_at = 0;  // the clock at start-up (for --exit-after)
  bool first_pass = true;
  uint64_t picture_cache_limit = 0;  // bytes of decoded pictures kept
  // The front page: a black 24-bit picture of the client size until the graphics take over.
  int32_t width = 640;
  int32_t height = 480;
  std::vector<uint8_t> front;
  bool front_changed = true;  // set by whoever draws into `front`; cleared when presented
  // Window message handlers: every handler sees every event.
  std::vector<std::function<bool(Engine&, const Event&)>> handlers;
  // Lines 2 and 3 of the fast folder file, for the developer aids.
  std::optional<std::string> script_source_folder;
  std::optional<std::string> editor_command;
};

// Runs a game folder the way the engine does, from the data sources to the end of the program.
// Never returns: the program ends through system_end, the window's close, or Cancel in an error
// box.
[[noreturn]] void run_game(Engine& engine);

// The steps of a pass, for tests that drive them.
void pass_reset(Engine& engine);
// Points thread 0 at the start module (or the one-shot override) and sends the start event with
// `loaded` (1 after a load) and the value saved with the game (0 on a fresh start).
void start_pass(Engine& engine, int32_t first_value, int32_t loaded);

// Releases script and game state in the engine's fixed order (also the exit hook of error boxes).
void shutdown_release(Engine& engine);
// shutdown_release, modules freed, settings stored, then the process ends with `code`.
[[noreturn]] void orderly_end(Engine& engine, int code);

// Dispatches pending window events to the handler chain (the run cycle's message dispatch).
void dispatch_window_events(Engine& engine);
// Shows the front page when it changed since it was last shown.
void present_front(Engine& engine);

}  // namespace vostel
