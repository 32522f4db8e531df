// Whole small files read from the host with a limit: a file of outside origin (an install
// description, a picture, an INI file) may be huge, may be a FIFO that would block a plain read
// for ever, or may be no file at all. Each of these is an answer here, never a hang or an
// allocation the file's owner chose.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vostel {

enum class ReadFileError {
  kNone,
  kMissing,     // nothing of that name
  kNotFile,     // a folder, a device, a FIFO, or (when links are not followed) a link
  kUnreadable,  // no permission, or a read error
  kTooLarge,    // more than the limit
};

struct ReadFileOptions {
  size_t max_bytes = 16u << 20;
  bool follow_links = true;
};

// The bytes of the regular file at `host_path`; nullopt and `error` otherwise.
std::optional<std::string> read_host_file(const std::string& host_path,
                                          ReadFileOptions options = {},
                                          ReadFileError* error = nullptr);

}  // namespace vostel
