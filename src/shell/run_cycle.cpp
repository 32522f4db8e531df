#include "shell/run_cycle.h"

#include "graphics/engine_screen.h"
#include "movie/engine_movie.h"
#include "platform/platform.h"
#include "script/debugger.h"
#include "script/interp.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/system_requests.h"
#include "shell/window.h"
#include "sound/engine_sound.h"

namespace vostel {
namespace {

// The debugger's messages first, so that a stop it asks for comes before the window's events;
// the error boxes the sound thread posted are messages too.
void dispatch_messages(Engine& engine) {
  debugger_serve(engine);
  sound_show_posted(engine);
  dispatch_window_events(engine);
}

int32_t one_cycle(Engine& engine) {
  Interp& in = engine.interp;
  cycle_clock(engine, engine.platform.now_ms());
  movie_advance(engine);
  if (const int32_t end = run_threads(engine); end != kTurnRun) return end;
  if (in.catch_up) {
    dispatch_messages(engine);
  } else {
    if (screen_frame_due(engine, in.force_frame)) {
      if (!frame_thinned(engine)) movie_compose(engine);
      ++in.frame_counter;
      in.force_frame = false;
    }
    dispatch_messages(engine);
    // Between frames the scripts may hear the player's save, load and configuration requests.
    deliver_system_request(engine);
    // The named load of the menu asks for its load between turns.
    if (in.turn_end == kTurnLoad) return kTurnLoad;
    if (screen_lock_count(engine) <= 0 && in.return_to_title) return kTurnRestart;
  }
  if (in.threads.threads.empty()) return kTurnRestart;
  deliver_presses(engine, take_cycle_presses(engine));
  engine.platform.sleep_ms(cycle_sleep_ms(engine));
  return kTurnRun;
}

}  // namespace

int32_t run_cycle(Engine& engine, std::optional<uint64_t> max_cycles) {
  engine.interp.return_to_title = false;
  for (uint64_t n = 0; !max_cycles || n < *max_cycles; ++n) {
    if (const int32_t end = one_cycle(engine); end != kTurnRun) return end;
  }
  return kTurnRun;
}

}  // namespace vostel
