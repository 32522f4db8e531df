/*
 * Sets up the made-up user that the remover program tests run under, and runs the real binary for
 * them. The constructor creates the home and a runtime folder, writes a user-dirs file naming the
 * desktop, and swaps environment variables through ScopedEnv holders kept in `env_` for the
 * object's lifetime. game() lays out a game folder with install.env and a picture. run() and
 * headless() spawn the binary with that environment and capture its streams, and log() parses the
 * box log it leaves. rct_file and rct_filled build the pictures.
 */
#include "remover/remover_home.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "common/encoding.h"

extern char** environ;

namespace vostel::test {

RemoverRun run_capturing(const std::string& program, const std::vector<std::string>& args) {
  RemoverRun run;
  TempDir scratch;
  const std::string out = scratch / "out";
  const std::string err = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are replaced in the child before it starts, so its output lands in
  // truncated files in the scratch folder, read only after it exits.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv[0] is the program path itself. The const_cast only meets posix_spawn's `char* const[]`
  // parameter, and the list must end with nullptr.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Passing `environ` hands the child the variables the RemoverHome constructor set in this
  // process.
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // When the spawn fails, `code` stays -1 and both streams stay empty.
  if (rc != 0) return run;
  run.code = wait_for_exit(pid);
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

RemoverHome::RemoverHome() {
  make_dir(home());
  make_dir(runtime());
  ::chmod(runtime().c_str(), 0700);
  // The desktop gets a name other than the usual one, so a shortcut landing there shows the
  // program read user-dirs.dirs.
  write_file(dir / "home/.config/user-dirs.dirs",
             "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  auto set = [&](const char* name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
  };
  set("HOME", home());
  set("XDG_CONFIG_HOME", dir / "home/.config");
  set("XDG_DATA_HOME", dir / "home/.local/share");
  set("XDG_RUNTIME_DIR", runtime());
  env_.push_back(std::make_unique<ScopedEnv>("VOSTEL_REGISTRY_ROOT", nullptr));
  // The window is asked for by name in the tests that want one.
  env_.push_back(std::make_unique<ScopedEnv>("DISPLAY", nullptr));
  env_.push_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", nullptr));
}

std::string RemoverHome::game(std::string_view relative, std::string_view env) const {
  const std::string folder = dir / ("home/" + std::string(relative));
  make_dir(folder);
  // The UTF-8 text the tests write is stored in Shift-JIS, the encoding the program reads
  // install.env in.
  write_file(folder + "/install.env", utf8_to_cp932_lossy(env));
  write_file(folder + "/insttscr.rct",
             rct_filled(40, 30, kPictureBgr[0], kPictureBgr[1], kPictureBgr[2]));
  return folder;
}

RemoverRun RemoverHome::run(const std::vector<std::string>& args) const {
  return run_capturing(REMOVER_BINARY, args);
}

RemoverRun RemoverHome::headless(const std::vector<std::string>& args) const {
  // The fixed options go first so the caller's game folder, when given, stays the last argument.
  std::vector<std::string> all = {"--headless", "--box-log", box_log()};
  all.insert(all.end(), args.begin(), args.end());
  return run(all);
}

std::vector<nlohmann::json> RemoverHome::log() const {
  std::vector<nlohmann::json> lines;
  std::istringstream in(read_file(box_log()));
  for (std::string line; std::getline(in, line);) {
    // Blank lines are skipped. Any other line must be one whole JSON document, or parse throws.
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

std::string rct_file(uint32_t width, uint32_t height, std::string_view bgr) {
  // The first pixel is stored as is. Each later run is a count byte (pixels - 1) followed by up to
  // 127 pixels. For 40 x 30 = 1200 pixels, the 1199 after the first make nine runs of 127 and one
  // of 56.
  std::string data(bgr.substr(0, 3));
  for (size_t at = 3; at < bgr.size();) {
    const size_t pixels = std::min<size_t>(127, (bgr.size() - at) / 3);
    data += static_cast<char>(pixels - 1);
    data += bgr.substr(at, pixels * 3);
    at += pixels * 3;
  }
  // The header is a four-byte signature, "TC00", then width, height and data size as 32-bit
  // little-endian values: 20 bytes in all.
  std::string file = std::string("\x96\xB6\x93\x4A", 4) + "TC00";
  for (const uint32_t v : {width, height, static_cast<uint32_t>(data.size())}) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>(v >> (8 * i));
  }
  return file + data;
}

std::string rct_filled(uint32_t width, uint32_t height, uint8_t blue, uint8_t green, uint8_t red) {
  std::string bgr;
  for (uint32_t i = 0; i < width * height; ++i) {
    bgr += static_cast<char>(blue);
    bgr += static_cast<char>(green);
    bgr += static_cast<char>(red);
  }
  return rct_file(width, height, bgr);
}

}  // namespace vostel::test
