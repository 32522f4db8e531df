/*
 * Prepares game folders and runs the real binary on them. The constructor writes the environment
 * file and module() writes assembled scripts below the folder. run() executes the program headless
 * with the virtual clock, a registry root inside the folder, $VISUAL and $EDITOR removed, and the
 * `environment` entries set. start() spawns the same command without waiting and without the
 * `environment` entries, and finish() collects its exit code. The readers return the log, the box
 * log and the settings file that a run left behind.
 */
#include "support/game_folder.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "common/encoding.h"
#include "support/scoped_env.h"
#include "support/script_test.h"

extern char** environ;

namespace vostel::test {

GameFolder::GameFolder(std::string_view environment) {
  // The UTF-8 text is converted lossily to code page 932 before it is written.
  write_file(dir / "data/VOSTEL.BMP", utf8_to_cp932_lossy(environment));
}

void GameFolder::module(const std::string& name, std::string_view source) {
  write_file(dir / ("scenario/" + name + ".mjo"), ScriptGame::assemble(source));
}

std::vector<std::string> GameFolder::arguments(std::vector<std::string> extra_args,
                                               bool headless) const {
  // Argument order: [--headless] --box-log FILE, then the extra arguments, then the folder last.
  std::vector<std::string> args{"--box-log", dir / "boxes.jsonl"};
  if (headless) args.insert(args.begin(), "--headless");
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.push_back(dir.path());
  return args;
}

int GameFolder::run(std::vector<std::string> extra_args, std::string* out) {
  // The virtual clock flag is always put in front of the caller's arguments.
  extra_args.insert(extra_args.begin(), "--virtual-clock");
  // Settings go below the game folder, never to the user's own settings, and the user's editor
  // is not the one a test expects.
  const ScopedEnv root("VOSTEL_REGISTRY_ROOT", dir / "registry");
  const ScopedEnv visual("VISUAL", nullptr);
  const ScopedEnv editor("EDITOR", nullptr);
  // Held through pointers, so each variable stays set until run_program has returned.
  std::vector<std::unique_ptr<ScopedEnv>> own;
  for (const auto& [name, value] : environment) {
    own.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
  }
  return run_program(VOSTEL_BINARY, arguments(std::move(extra_args), true), out);
}

pid_t GameFolder::start(std::vector<std::string> extra_args, bool headless) {
  std::vector<std::string> args = arguments(std::move(extra_args), headless);
  args.insert(args.begin(), VOSTEL_BINARY);
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must outlive the posix_spawn call.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Set before the spawn, since the child receives `environ` as it is at the call.
  const ScopedEnv root("VOSTEL_REGISTRY_ROOT", dir / "registry");
  const ScopedEnv visual("VISUAL", nullptr);
  const ScopedEnv editor("EDITOR", nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, VOSTEL_BINARY, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int GameFolder::finish(pid_t pid) { return wait_for_exit(pid); }

bool GameFolder::wait_until_running() const {
  // 400 checks 50 ms apart give the 20 s limit.
  for (int i = 0; i < 400; ++i) {
    if (settings().find("AbnormalTerminateFlg=1") != std::string::npos) return true;
    ::usleep(50 * 1000);
  }
  return false;
}

std::string GameFolder::settings() const {
  return read_file(dir / "registry/Software/VOSTEL_SYSTEM/VOSTEL_RUNTIME/values");
}

std::string GameFolder::log() const { return cp932_to_utf8_lossy(read_file(dir / "debugout.log")); }

std::string GameFolder::log_texts() const {
  const std::string all = log();
  std::string out;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    const size_t blank = line.find(' ');
    // Drops everything up to and including the first space, so "00:01 hello" becomes "hello"; a
    // line without a space is kept whole.
    out += (blank == std::string::npos ? line : line.substr(blank + 1)) + "\n";
    at = end + 1;
  }
  return out;
}

std::string GameFolder::boxes() const { return read_file(dir / "boxes.jsonl"); }

}  // namespace vostel::test
