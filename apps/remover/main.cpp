// remover: removes an installed game as its "install.env" describes, or with --install makes the
// shortcuts and the settings folder such a removal deletes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/host_path.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix.h"
#include "remover/headless_ui.h"
#include "remover/install.h"
#include "remover/options.h"
#include "remover/remover.h"
#ifdef VOSTEL_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#include "remover/window_ui.h"
#endif

namespace vostel {
namespace {

void warn(const std::string& line) { std::fprintf(stderr, "remover: %s\n", line.c_str()); }

// The game folder as an absolute path without links or a trailing "/": the same folder however it
// was named, so that "the program lies in it" can be told by its path.
std::optional<std::string> canonical_folder(const std::string& path) {
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(path, ec);
  // The folder test runs on the resolved path, so a link to a folder is accepted. A file, a
  // missing path, or an error in either step gives nullopt.
  if (ec || !std::filesystem::is_directory(canonical, ec)) return std::nullopt;
  return canonical.string();
}

std::string beside(const std::string& program, const char* name) {
  // rfind gives npos for a path without '/', and npos + 1 wraps to 0, so folder is empty. For
  // example "/opt/game/remover" gives "/opt/game/".
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  const std::string path = folder + name;
  // Falls back to the bare name when the program's folder is unknown or holds no such file.
  // "vostel" beside "/opt/game/remover" becomes "/opt/game/vostel" only if that file exists.
  return !folder.empty() && host_is_file(path) ? path : std::string(name);
}

int run(const RemoverOptions& o) {
  const std::string program = own_program_path();
  // A game folder given on the command line wins. Otherwise the folder that holds this program is
  // used, taken from own_program_path.
  std::string folder = o.game_dir;
  if (folder.empty()) {
    if (program.empty()) {
      warn("cannot tell which folder holds this program; name the game folder");
      return 1;
    }
    folder = program.substr(0, program.rfind('/') + 1);
  }
  const auto game_dir = canonical_folder(folder);
  if (!game_dir) {
    warn("'" + folder + "' is not a folder");
    return 1;
  }
  if (o.install) {
    // --install uses no UI and no instance lock. It receives the game folder, this program's path
    // (or "remover" when that is unknown), the vostel program's path, the user's places, the
    // warning sink and a sink that prints each path it reports.
    const InstallSetup setup{*game_dir,
                             program.empty() ? std::string("remover") : program,
                             beside(program, "vostel"),
                             Places::of_user(),
                             warn,
                             [](const std::string& path) { std::printf("%s\n", path.c_str()); }};
    return remover_install(setup);
  }

  PosixServices posix;
  RemoverSetup setup{*game_dir, program, Places::of_user(), warn,
                     [&](const std::string& name, std::string* error) {
                       // Maps the platform's lock result onto LockState. kFailed breaks out to the
                       // return after the switch, so every path of the lambda returns a LockState.
                       switch (posix.instance_lock_checked(name, error)) {
                         case PosixServices::Lock::kHeld:
                           return LockState::kHeld;
                         case PosixServices::Lock::kTaken:
                           return LockState::kTaken;
                         case PosixServices::Lock::kFailed:
                           break;
                       }
                       return LockState::kFailed;
                     }};
  if (o.headless) {
    // The headless platform is given only the error-box policy and the box log. The dialogs'
    // answers come from the options handed to HeadlessUi.
    HeadlessOptions h;
    h.on_error = o.on_error;
    h.box_log_path = o.box_log;
    HeadlessPlatform platform(h);
    HeadlessUi ui(platform, o);
    platform.exit_process(remover_run(setup, ui));
  }
#ifdef VOSTEL_HAVE_SDL
  SdlPlatform platform;
  std::string error;
  if (!platform.init(&error)) {
    warn("cannot open a window (" + error + "); try --headless");
    return 1;
  }
  // o.screenshot may be empty, and then no picture is written.
  WindowUi ui(platform, o.screenshot);
  platform.exit_process(remover_run(setup, ui));
#else
  warn("this build has no window back end; use --headless");
  return 1;
#endif
}

}  // namespace
}  // namespace vostel

int main(int argc, char** argv) {
  std::string error;
  const auto options =
      vostel::parse_remover_options(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "remover: %s\n%s", error.c_str(), vostel::kRemoverHelp);
    return 2;
  }
  if (options->help) {
    std::fputs(vostel::kRemoverHelp, stdout);
    return 0;
  }
  return vostel::run(*options);
}
