// Hostile read-mark files: every record taken must have a terminated name and a bitmap that lies
// inside the file, whatever the size fields claim (marking checks each bit against the bitmap).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "script/readmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto records = vostel::readmarks_parse(std::span<const uint8_t>(data, size));
  size_t bytes = 0;
  for (const vostel::ReadMarks& r : records) {
    if (r.name.size() >= 128 || r.name.find('\0') != std::string::npos) std::abort();
    bytes += vostel::kReadMarkHead + r.bitmap.size();
  }
  if (bytes > size) std::abort();
  return 0;
}
