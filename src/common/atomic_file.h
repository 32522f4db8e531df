// Every file the engine writes goes through here: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. A crash, a full disk or a
// failed write therefore never leaves a half-written file: the old one stays until the new one is
// complete.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

namespace vostel {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Starts writing `host_path` (the final name). False when the temporary file cannot be made.
  bool open(const std::string& host_path);
  bool write(const void* data, size_t size);
  bool write(std::span<const uint8_t> bytes) { return write(bytes.data(), bytes.size()); }
  // The finished file takes this modification time instead of the time of writing.
  void keep_modification_time(const timespec& mtime) { mtime_ = mtime; }
  // Syncs and renames over the final name. False (and the old file untouched) on any failure.
  bool commit();
  // Drops the temporary file; the old file stays.
  void abandon();

  // What went wrong, for logs: "<operation>: <system message>".
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* what);

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string temp_path_;
  std::optional<timespec> mtime_;
  std::string error_;
};

// Writes a whole file atomically. On failure `error` (when given) says why.
bool write_file_atomic(const std::string& host_path, std::span<const uint8_t> bytes,
                       std::string* error = nullptr);

}  // namespace vostel
