/*
 * Creates and tears down the Engine. The constructor allocates every subsystem, decides where
 * written files go, seeds the random generator and registers the built-ins. The destructor stops
 * the movie and sound first, then frees the script threads, the variables and the modules, while
 * every other subsystem still exists.
 */
#include "shell/engine.h"

#include <unistd.h>

#include "common/host_path.h"
#include "graphics/graphics.h"
#include "mahjong/engine_mahjong.h"
#include "movie/engine_movie.h"
#include "persist/engine_saves.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/debugger.h"
#include "script/events.h"
#include "script/general.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/builtin_families.h"
#include "shell/click_areas.h"
#include "shell/main_window.h"
#include "shell/shell_host.h"
#include "shell/startup.h"
#include "sound/engine_sound.h"
#include "text/engine_text.h"

namespace vostel {

// The initialisers follow the order of the member declarations. Sound receives the engine itself,
// and every subsystem declared before it already exists at that point.
Engine::Engine(Platform& platform_in, std::string game_dir)
    : platform(platform_in),
      host(std::make_unique<ShellHost>()),
      reports(std::make_unique<Reports>()),
      sources(std::make_unique<Sources>()),
      env(std::make_unique<Environment>()),
      settings(std::make_unique<Settings>()),
      general(std::make_unique<General>()),
      readmarks(std::make_unique<ReadMarkList>()),
      skip(std::make_unique<SkipState>()),
      events(std::make_unique<Events>()),
      debugger(std::make_unique<Debugger>()),
      graphics(std::make_unique<Graphics>()),
      shell(std::make_unique<Shell>()),
      window(std::make_unique<MainWindow>()),
      mouse(std::make_unique<ScriptMouse>()),
      mahjong(std::make_unique<Mahjong>()),
      text(std::make_unique<Text>()),
      sound(std::make_unique<Sound>(*this)),
      saves(std::make_unique<Saves>()),
      movie(std::make_unique<Movie>()) {
  sources->game_dir = std::move(game_dir);
  // Written files belong below the game folder; a game on read-only media writes to the
  // user's data folder instead.
  const std::string& dir = sources->game_dir;
  // An empty game folder means the current folder, which is why "." is tested in its place.
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0) {
    sources->writable_root = dir;
  } else {
    sources->writable_root = fallback_writable_root(dir);
    // The fallback folder may not exist yet, so it is created here.
    host_make_folders(sources->writable_root);
  }
  // The generator is seeded from the current time in seconds, so runs started in different seconds
  // draw different numbers.
  random_seed(*this, static_cast<uint32_t>(unix_time_now()));
  // The built-ins are registered last, once every subsystem they reach has been created.
  builtins_register_all(*this);
}

Engine::~Engine() {
  // The movie's ring goes with the device; the sound thread stops next: it reads the data
  // sources.
  movie.reset();
  // Without these resets, the members would be destroyed in reverse order of declaration, which
  // would destroy saves before sound.
  sound.reset();
  threads_free_all(*this);
  // The threads and variables are cleared, and the modules released, while every subsystem they
  // may touch still exists.
  interp.globals.clear();
  interp.persistent.clear();
  module_release_all(*this);
}

}  // namespace vostel
