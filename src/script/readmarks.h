// Read marks: one bitmap per script module with a line count, a bit per source line, set when
// the main script thread passes the line. Skipping uses them to pass over text already read.
// Records are reached through handles, so a frame that still names a replaced record finds
// nothing instead of freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct Engine;

struct ReadMarks {
  std::string name;  // the normalised module name
  uint32_t line_count = 0;
  std::vector<uint8_t> bitmap;  // (line_count + 7) / 8 + 16 bytes
};

struct ReadMarkList {
  // Index = handle - 1; a replaced or freed record leaves an empty place.
  std::vector<std::unique_ptr<ReadMarks>> records;

  ReadMarks* get(int32_t handle) const {
    if (handle <= 0 || static_cast<size_t>(handle) > records.size()) return nullptr;
    return records[static_cast<size_t>(handle) - 1].get();
  }
};

inline uint32_t readmarks_bitmap_size(uint32_t line_count) {
  return static_cast<uint32_t>((uint64_t{line_count} + 7) / 8 + 16);
}

// The record for a loaded module: kept when the line count is the same, made afresh when it
// changed; 0 (none) for a module without lines.
int32_t readmarks_attach(Engine& engine, std::string_view name, uint32_t line_count);
// The handle of the record with this name (without regard to case), or 0.
int32_t readmarks_find(Engine& engine, std::string_view name);
// Adds a record as read from the file (the newest first wins when names repeat).
int32_t readmarks_add(Engine& engine, ReadMarks record);
// The line instruction of thread 0: marks the line and sets the line-was-read flag.
void mark_line(Engine& engine, int32_t line);

}  // namespace vostel
