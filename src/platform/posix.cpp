/*
 * Holds POSIX helpers both back ends share: a flag raised by SIGTERM and SIGINT, local and file
 * times as LocalTime, free memory, the program's own path, a private runtime folder, a
 * single-instance lock and program launching. The lock file lives in runtime_dir, and
 * PosixServices keeps its descriptor open until the object is destroyed or a later lock replaces
 * it. launch starts a child with posix_spawnp, then hands it to a detached thread that reaps it.
 */
#include "platform/posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

// Passed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace vostel {

namespace {
// Written only by the handler and read by termination_requested; a signal handler may do little
// more than set such a flag.
volatile std::sig_atomic_t g_termination = 0;
void on_termination(int) { g_termination = 1; }
}  // namespace

void termination_signals_install() {
  // sa_flags stays 0, so there is no SA_RESTART: system calls a signal interrupts return EINTR.
  struct sigaction action {};
  action.sa_handler = on_termination;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

bool termination_requested() { return g_termination != 0; }

LocalTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<LocalTime> file_local_time(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&st.st_mtime, &local)) return std::nullopt;
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

int64_t unix_time_now() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<uint64_t> available_memory_bytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return std::nullopt;
  // freeram counts units of mem_unit bytes, multiplied in 64 bits; 1000 units of 4096 give 4096000
  // bytes.
  return static_cast<uint64_t>(info.freeram) * info.mem_unit;
}

std::string own_program_path() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and truncates without saying so; a result that fills the buffer
  // may be cut short, so it counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string runtime_dir() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return dir;
  const char* tmp = std::getenv("TMPDIR");
  // With no TMPDIR and uid 1000 this gives /tmp/vostel-1000; mkdir failing because the folder
  // already exists is ignored, and the check below decides.
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-" +
                       std::to_string(static_cast<unsigned long>(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  // Only a folder of our own, not reachable by others, may hold our sockets and locks.
  struct stat st {};
  // lstat does not follow a symlink, so the name must be a real directory owned by this user.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return std::string();
  }
  ::chmod(folder.c_str(), 0700);
  return folder;
}

PosixServices::~PosixServices() {
  // Closing the descriptor releases its flock.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

PosixServices::Lock PosixServices::instance_lock_checked(const std::string& name,
                                                         std::string* error) {
  const std::string folder = runtime_dir();
  if (folder.empty()) {
    if (error) *error = "no private folder for the lock ($XDG_RUNTIME_DIR or the temporary folder)";
    return Lock::kFailed;
  }
  const std::string path = folder + "/vostel-" + name + ".lock";
  // O_NOFOLLOW refuses a symlink as the lock file; O_CLOEXEC keeps the descriptor, and so the
  // lock, out of launched children.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return Lock::kFailed;
  }
  // LOCK_NB returns at once when another process holds the lock instead of waiting for it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Lock::kTaken;
  }
  // A later lock replaces the earlier one and releases it.
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = fd;
  return Lock::kHeld;
}

// Only kTaken refuses; kFailed counts as success.
bool PosixServices::instance_lock(const std::string& name) {
  // Nowhere safe to keep a lock: do not refuse the player.
  return instance_lock_checked(name, nullptr) != Lock::kTaken;
}

namespace {

// The spawn's file actions, destroyed with the scope.
class SpawnActions {
 public:
  // ok_ records whether init succeeded; destroy, start_in and get touch actions_ only when it did.
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool start_in(const std::string& folder) {
    // The child changes into the folder before the program starts.
    return ok_ && ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) == 0;
  }
  // Null means no file actions, which happens only when init failed.
  const posix_spawn_file_actions_t* get() const { return ok_ ? &actions_ : nullptr; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// Nobody waits for a launched program, yet an ended child stays a zombie until its parent
// collects it: one small thread per launch does that.
void reap_when_ended(pid_t pid) {
  // Detached: nothing joins the thread, which ends when waitpid returns.
  std::thread([pid] {
    int status = 0;
    // Retries only when a signal interrupted the wait; the status is discarded.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

bool PosixServices::launch(const std::string& program, const std::vector<std::string>& args,
                           const std::string& working_dir) {
  // The child changes folder before it starts the program: a relative path to it must still mean
  // what it means here.
  std::string file = program;
  // Only a relative path containing a slash needs this: a bare name is searched in PATH and an
  // absolute path is unaffected. With cwd /a, program tools/x and working_dir /b, the file becomes
  // /a/tools/x.
  if (!working_dir.empty() && program.find('/') != std::string::npos && program.front() != '/') {
    std::string here(4096, '\0');
    if (!::getcwd(here.data(), here.size())) return false;
    // c_str() stops at getcwd's terminator, which leaves out the buffer's unused bytes.
    file = here.c_str() + std::string("/") + program;
  }
  SpawnActions actions;
  if (!working_dir.empty() && !actions.start_in(working_dir)) return false;
  std::vector<char*> argv;
  // argv[0] keeps the name as given, while file may be the absolute form.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // On failure no child exists, so nothing is reaped.
  if (::posix_spawnp(&pid, file.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
    return false;
  }
  reap_when_ended(pid);
  return true;
}

std::string preferred_text_editor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    // A set but empty variable counts as unset, so an empty VISUAL falls through to EDITOR.
    if (const char* value = std::getenv(name); value && *value) return value;
  }
  return std::string();
}

bool PosixServices::open_with_desktop(const std::string& path_or_url) {
  // No working folder is given, so the opener starts in this process's folder.
  return launch("xdg-open", {path_or_url});
}

}  // namespace vostel
