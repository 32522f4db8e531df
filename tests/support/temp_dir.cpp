/*
 * Creates a fresh folder under TMPDIR (or /tmp) for each test and deletes it, with any read-only
 * subfolders, when the TempDir is destroyed. Also offers small host-file helpers: write (creating
 * parent folders), read, stat, set modification time and remove. run_program spawns a program
 * without a shell, captures its standard output through a pipe, and hands off to wait_for_exit for
 * the status.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vostel::test {

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp fills in the trailing six X characters in place; an unset or empty TMPDIR falls back
  // to /tmp.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Tests make folders read-only to provoke failures; give rights back before removing.
  std::error_code ec;
  // The error_code overloads make failures end the walk quietly instead of throwing out of the
  // destructor.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Mode 0700 gives the owner read, write and search rights back, which remove_all needs to list
    // and unlink each folder's entries.
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_file(const std::string& path, std::string_view bytes) {
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare name such as "a.txt" has an empty parent, and there is nothing to create.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, std::span<const uint8_t> bytes) {
  write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) { std::filesystem::create_directories(path); }

void set_mtime(const std::string& path, int64_t seconds, long nanoseconds) {
  // The first entry is the access time, which UTIME_OMIT leaves unchanged; only the modification
  // time is set.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path);
  }
}

void remove_all(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

int run_program(const std::string& program, const std::vector<std::string>& args,
                std::string* out) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string captured;
  char buf[4096];
  // Reading ends at EOF only because the parent closed its write end just above. All output is
  // drained before waiting, so a child that fills the pipe cannot block.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) captured.append(buf, n);
  ::close(pipe_fds[0]);
  // A spawn failure is reported only after both pipe ends are closed, and `out` is left untouched.
  if (rc != 0) return -1;
  if (out) *out = captured;
  return wait_for_exit(pid);
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  // For example, a child killed by SIGKILL (9) yields 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vostel::test
