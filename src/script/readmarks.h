// Read marks: one bitmap per script module with a line count, a bit per source line, set when
// the main script thread passes the line. Skipping uses them to pass over text already read.
// Records are reached through handles, so a frame that still names a replaced record finds
// nothing instead of freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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

// The read-mark file: "savedata\vostel_readmark.mss" below the writable path, records of a
// 128-byte name, the bitmap size B and the line count (32-bit little-endian), 12 unused bytes
// and B bytes of bitmap, without header or count.
inline constexpr const char* kReadMarkFile = "savedata\\vostel_readmark.mss";
inline constexpr size_t kReadMarkHead = 148;
// A read-mark file larger than this is not taken whole (a hostile size field cannot make the
// engine allocate more).
inline constexpr size_t kReadMarkFileLimit = size_t{64} << 20;

struct ReadMarkList {
  // Index = handle - 1; a replaced or freed record leaves an empty place. The newest record is
  // the one with the highest handle.
  std::vector<std::unique_ptr<ReadMarks>> records;
  bool loaded = false;  // the file is read once per run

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

// Reads the file once per run (later calls do nothing). A damaged file gives the records before
// the damage.
void readmarks_load(Engine& engine);
// The records of a file's bytes, in file order (the parser behind readmarks_load).
std::vector<ReadMarks> readmarks_parse(std::span<const uint8_t> file);
// Writes every record (newest first) to the file, atomically, and empties the list. Nothing is
// written when the list is empty or the environment disables saving.
void readmarks_save(Engine& engine);

}  // namespace vostel
