/*
 * Script built-ins for the movie window. Each one reads its arguments from the call and forwards
 * to the engine's movie functions. kRows lists them for registration and is checked at compile
 * time.
 */
#include "movie/movie_builtins.h"

#include <algorithm>

#include "movie/engine_movie.h"
#include "script/builtin_rows.h"
#include "script/host.h"
#include "script/interp.h"
#include "script/thread.h"
#include "script/value.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "shell/startup.h"

namespace vostel {
namespace builtin {

bool movie_play(Engine& engine, const BuiltinCall& call) {
  const Shell& shell = *engine.shell;
  auto arg = [&](int32_t i, int32_t fallback) {
    // An argument missing from the call takes its fallback. With only a file given, the rectangle
    // is 0, 0, shell width by shell height, and stop_sound is 1.
    return call.argc >= i ? builtin_int(engine, i) : fallback;
  };
  const Rect at{arg(3, 0), arg(4, 0), arg(5, shell.width), arg(6, shell.height)};
  vostel::movie_play(engine, as_text(builtin_arg(engine, 1)), arg(2, 1) != 0, at);
  return return_int(engine, 0);
}

void movie_stop(Engine& engine) {
  movie_close(engine);
  // Cleared after the close, so losing the focus can leave full screen again.
  engine.movie->keep_fullscreen = false;
}

int32_t movie_is_play(Engine& engine) { return movie_is_playing(engine) ? 1 : 0; }

void movie_volume(Engine& engine, int32_t volume) {
  // Clamped to 0..1000, and only the next movie started takes it.
  engine.movie->pending_volume = std::clamp(volume, 0, 1000);
}

// Returns false to keep the script waiting and polls again about 10 ms later. The first argument 0
// makes the wait unskippable; any pending decide, cancel or middle press otherwise ends it.
bool movie_wait(Engine& engine, const BuiltinCall& call) {
  ScriptThread& t = *engine.interp.thread;
  CallFrame& f = t.frame();
  const bool skippable = call.argc < 1 || builtin_int(engine, 1) != 0;
  const bool skipped = skippable && (t.pending_decide || t.pending_cancel || t.pending_middle);
  if (movie_is_playing(engine) && !skipped) {
    f.wait_until = static_cast<int32_t>(frame_time(engine)) + 10;
    // 0 is the value written when the wait ends, so a wrapped time of 0 is bumped to 1.
    if (f.wait_until == 0) f.wait_until = 1;
    return false;
  }
  // Presses pending at the end of the movie are consumed so they do not act on the script
  // afterwards.
  engine.host->input_take_press(engine, kSlotPageUp);
  engine.host->input_take_press(engine, kSlotPageDown);
  t.pending_decide = t.pending_cancel = t.pending_middle = false;
  f.wait_until = 0;
  f.wait_aux = 0;
  return return_int(engine, 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(movie_play),   BUILTIN(movie_stop), BUILTIN(movie_is_play),
    BUILTIN(movie_volume), BUILTIN(movie_wait),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> movie_builtins() { return kRows; }

}  // namespace vostel
