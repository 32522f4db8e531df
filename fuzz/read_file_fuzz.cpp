// Outside files read whole with a size limit: whatever a file holds and whatever the limit, the
// bytes come back exactly, or the file is refused as too large, never cut short or overrun.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/read_file.h"

namespace {

// One file per process, rewritten for every input.
const std::string& scratch_path() {
  static const std::string path = [] {
    char name[] = "/tmp/vostel-fuzz-read-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the limit (0 .. 255 bytes) and whether links are followed.
  if (size == 0) return 0;
  const size_t limit = data[0];
  const bool follow = (data[0] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* f = std::fopen(scratch_path().c_str(), "wb");
  if (!f) std::abort();
  if (!body.empty() && std::fwrite(body.data(), 1, body.size(), f) != body.size()) std::abort();
  std::fclose(f);
  vostel::ReadFileError error{};
  const auto bytes =
      vostel::read_host_file(scratch_path(), {.max_bytes = limit, .follow_links = follow}, &error);
  if (body.size() > limit) {
    if (bytes || error != vostel::ReadFileError::kTooLarge) std::abort();
  } else if (!bytes || *bytes != body) {
    std::abort();
  }
  return 0;
}
