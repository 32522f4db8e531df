// Hostile archive files: the index reader must refuse what it cannot trust, and what it accepts
// must keep every member inside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resource/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  vostel::ArchiveIndex index;
  const vostel::ArchiveCheck check = vostel::archive_read_index(f, size, index, nullptr);
  std::fclose(f);
  if (check != vostel::ArchiveCheck::kOk) return 0;
  for (uint32_t i = 0; i < index.count(); ++i) {
    const auto& e = index.entries[i];
    const uint64_t end =
        static_cast<uint64_t>(e.offset) + vostel::archive_member_size(index.entries, i);
    if (end > size) std::abort();
    if (const auto found = vostel::archive_find(index.entries, e.hash)) {
      if (index.entries[*found].hash != e.hash) std::abort();
    }
  }
  return 0;
}
