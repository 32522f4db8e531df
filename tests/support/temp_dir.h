// A folder below the system's temporary folder, removed with everything in it at the end of the
// test, and small helpers to fill it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel::test {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes a file, creating its folders. The name is a host path.
void write_file(const std::string& path, std::string_view bytes);
void write_file(const std::string& path, std::span<const uint8_t> bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void make_dir(const std::string& path);
// Sets the modification time to `seconds` since 1970 plus `nanoseconds`.
void set_mtime(const std::string& path, int64_t seconds, long nanoseconds = 0);
// Removes a file or a folder tree.
void remove_all(const std::string& path);
// Runs a program with arguments (no shell); its exit code, and its standard output in `out`.
int run_program(const std::string& program, const std::vector<std::string>& args,
                std::string* out = nullptr);
// Waits for a child; its exit code, 128 + the signal that ended it, or -1.
int wait_for_exit(pid_t pid);

}  // namespace vostel::test
