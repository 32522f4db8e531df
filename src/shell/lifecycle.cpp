#include "shell/lifecycle.h"

#include "graphics/engine_screen.h"
#include "movie/engine_movie.h"
#include "persist/engine_saves.h"
#include "script/events.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/readmarks.h"
#include "script/skip.h"
#include "script/thread.h"
#include "shell/click_areas.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/system_requests.h"
#include "sound/engine_channels.h"
#include "sound/engine_sound.h"
#include "text/engine_console.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

// The labels name the engine's own release steps; rows that hold only a label stand for state
// that this engine keeps elsewhere or does not keep at all, so the title shows the same steps.
constexpr LifecycleRow kRows[] = {
    // A pass starts without the requests of the last one, so that F3 works again after a load.
    {.name = "system requests", .pass_reset = system_requests_reset},
    {.name = "read marks", .pass_reset = readmarks_load, .release = readmarks_save},
    // The system data is read once, before anything may use a persistent variable, and written
    // before the "eternal" row frees them; a load restores the saved game after the reset.
    {.name = "saves",
     .pass_reset = saves_pass_reset,
     .first_pass = system_data_read,
     .restore = save_file_restore,
     .release = saves_release},
    // The keep-sound flag of the end-all-threads built-in spares the sound one reset or release.
    {.name = "sound", .open = sound_open, .pass_reset = sound_reset, .release = sound_reset},
    {.name = "skip", .pass_reset = skip_reset},
    // Each pass starts without a movie window; so does a load.
    {.name = "movie", .pass_reset = movie_close, .release = movie_close},
    {.name = "save thumbnail", .release_label = "thumbnail"},
    {.name = "persistent variables",
     .release_label = "eternal",
     .release = [](Engine& e) { e.interp.persistent.clear(); }},
    {.name = "global variables",
     .pass_reset = [](Engine& e) { e.interp.globals.clear(); },
     .release_label = "global",
     .release = [](Engine& e) { e.interp.globals.clear(); }},
    {.name = "saved globals", .release_label = "save_global"},
    {.name = "saved thread variables", .release_label = "save_threadglobal"},
    {.name = "saved locals", .release_label = "save_local"},
    {.name = "threads",
     .pass_reset = threads_free_all,
     .release_label = "VOSTEL",
     .release = threads_free_all},
    // Nothing runs in the bodies of reloaded modules any more.
    {.name = "modules", .pass_reset = module_free_retired},
    // The graphics reset: the start-up front page shown again, sprites stopped and all but the
    // permanent ones freed, transient pages gone, frames unlocked, no shift, the whole picture
    // drawn again.
    {.name = "sprites and pages",
     .pass_reset = graphics_pass_reset,
     .make_permanent = graphics_make_permanent,
     .release_label = "ReleaseSpriteAll"},
    {.name = "events",
     .pass_reset = events_release_pass,
     .make_permanent = events_make_permanent,
     .release_label = "ReleaseEventAll",
     .release = events_release_all},
    // Areas belong to the threads of the pass; the tracker stops with them.
    {.name = "click areas", .pass_reset = click_areas_pass_reset},
    {.name = "thread snapshot", .release_label = "FreeMajList"},
    // Each pass drops the coverage page and the fontout stacks; the end writes the glyph cache.
    {.name = "fonts",
     .pass_reset = text_pass_reset,
     .release_label = "RemoveFont",
     .release = text_release},
    // The console keeps its settings and history across passes; each start of the start module
    // drops its pending text and flags.
    {.name = "message console",
     .open = console_open,
     .pass_reset = console_reset,
     .release = console_log_flush},
    // The menu shows the state of the new pass (saving is off again).
    {.name = "input",
     .open = main_window_open,
     .pass_reset = menu_refresh,
     .release_label = "ForExec",
     .release =
         [](Engine& e) {
           e.interp.catch_up = false;
           e.skip->skip_hold = 0;
           main_window_release(e);
         }},
};

template <auto Member>
void run_step(Engine& engine) {
  for (const LifecycleRow& row : kRows) {
    if (row.*Member) (row.*Member)(engine);
  }
}

}  // namespace

std::span<const LifecycleRow> lifecycle_rows() { return kRows; }

void lifecycle_open(Engine& engine) { run_step<&LifecycleRow::open>(engine); }

void pass_reset(Engine& engine) {
  Shell& shell = *engine.shell;
  const bool first = shell.first_pass;
  shell.first_pass = false;
  for (const LifecycleRow& row : kRows) {
    if (row.pass_reset) row.pass_reset(engine);
    if (first && row.first_pass) row.first_pass(engine);
  }
  engine.interp.main_thread_ended = false;
  engine.interp.thread = &thread_create(engine, 0);
}

void lifecycle_make_permanent(Engine& engine) { run_step<&LifecycleRow::make_permanent>(engine); }

void lifecycle_restore(Engine& engine) { run_step<&LifecycleRow::restore>(engine); }

void shutdown_release(Engine& engine) {
  for (const LifecycleRow& row : kRows) {
    if (!row.release_label.empty()) set_progress_title(engine, row.release_label);
    if (row.release) row.release(engine);
  }
}

}  // namespace vostel
