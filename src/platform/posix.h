// Services that both back ends provide the same way on a POSIX system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vostel {

class PosixServices {
 public:
  PosixServices() = default;
  PosixServices(const PosixServices&) = delete;
  PosixServices& operator=(const PosixServices&) = delete;
  ~PosixServices();

  enum class Lock { kHeld, kTaken, kFailed };
  // An exclusive lock on "<runtime dir>/vostel-<name>.lock", held until the process ends. kFailed
  // when the lock file cannot be made (`error` says where and why).
  Lock instance_lock_checked(const std::string& name, std::string* error);
  // The same for the engine, which runs on when no lock can be made: true unless another process
  // holds it.
  bool instance_lock(const std::string& name);
  // posix_spawnp with an argument array, started in `working_dir` when it is not empty; the
  // child is reaped when it ends, never waited for.
  static bool launch(const std::string& program, const std::vector<std::string>& args,
                     const std::string& working_dir = std::string());
  static bool open_with_desktop(const std::string& path_or_url);

 private:
  int lock_fd_ = -1;
};

// The wall clock, for what carries a date (the debug log) or wants a different start each run
// (the random seed). The engine's own timing uses Platform::now_ms.
struct LocalTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-60
};
LocalTime local_time_now();
// The last-write time of a file in local time; nullopt when it cannot be read.
std::optional<LocalTime> file_local_time(const std::string& host_path);
int64_t unix_time_now();

// The user's choice of text editor: $VISUAL, else $EDITOR, as written there (a command that
// may carry its own options); empty when neither is set.
std::string preferred_text_editor();

// Physical memory the system reports as available, in bytes; nullopt when it reports none.
std::optional<uint64_t> available_memory_bytes();

// The absolute path of the running program's file; empty when the system does not tell.
std::string own_program_path();

// The folder for per-session files: $XDG_RUNTIME_DIR, else a private folder (mode 0700) below
// the temporary folder.
std::string runtime_dir();

// SIGTERM and SIGINT only raise a flag, so the engine ends in order (read marks and settings
// written) the next time it looks at its events. The SDL back end gets the same from SDL.
void termination_signals_install();
bool termination_requested();

}  // namespace vostel
