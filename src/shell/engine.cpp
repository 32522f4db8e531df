#include "shell/engine.h"

#include <unistd.h>

#include "common/host_path.h"
#include "script/builtins.h"

namespace vostel {

Engine::Engine(Platform& platform_in, std::string game_dir) : platform(platform_in) {
  sources.game_dir = std::move(game_dir);
  // Written files belong below the game folder; a game on read-only media writes to the
  // user's data folder instead.
  const std::string& dir = sources.game_dir;
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0) {
    sources.writable_root = dir;
  } else {
    sources.writable_root = fallback_writable_root(dir);
    host_make_folders(sources.writable_root);
  }
  builtins_register_all(*this);
}

Engine::~Engine() {
  threads_free_all(*this);
  interp.globals.clear();
  interp.persistent.clear();
  module_release_all(*this);
}

}  // namespace vostel
