// Reading a range of a host file, as the sound readers do for every refill: the file is opened,
// read and closed again, so that no handle is held between refills and archives stay unlocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vostel {

// Reads up to `count` bytes at `offset`; the count read (0 when the file does not open).
size_t file_read_at(const std::string& path, int64_t offset, uint8_t* dst, size_t count);

// Reads up to `count` bytes at `offset` of some byte source; the count read.
using ReadAt = std::function<size_t(int64_t offset, uint8_t* dst, size_t count)>;

}  // namespace vostel
