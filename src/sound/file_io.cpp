/*
 * Opens the file afresh for each call, seeks with `fseeko`, reads once, and lets the `unique_ptr`
 * deleter close it on every return path.
 */
#include "sound/file_io.h"

#include <cstdio>
#include <memory>

namespace vostel {

size_t file_read_at(const std::string& path, int64_t offset, uint8_t* dst, size_t count) {
  // A negative offset or a failed seek reads nothing. A short read's count is returned as is.
  if (offset < 0) return 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file || fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(dst, 1, count, file.get());
}

}  // namespace vostel
