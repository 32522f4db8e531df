// State of the general built-ins: the engine's random generator and the text files that scripts
// open to read their own tables. Scripts only ever see a text file as a number from a handle
// table, so a stale or made-up number finds nothing instead of memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "resource/stream.h"

namespace vostel {

struct Engine;

// One text file open for a script: the file and the rest of the line that the field readers have
// not taken yet (already cleaned of comments and blanks).
struct TextFile {
  std::unique_ptr<DataStream> stream;
  std::string pending;
};

struct General {
  // The generator of the common C runtime kind: games were balanced against its sequence, and a
  // seed gives a test a known one. Seeded with the time when the engine is made.
  uint32_t random_state = 0;

  // Handle -> file. Handles count up and are never given twice in a run, so a script that keeps
  // a closed handle cannot reach a file opened later.
  std::map<int32_t, TextFile> text_files;
  int32_t next_text_handle = 1;
};

// Scripts that forget to close would otherwise keep host files open without bound.
inline constexpr size_t kTextFilesOpenMax = 256;

void random_seed(Engine& engine, uint32_t seed);
// The next value of the generator, 0 to 32767.
int32_t random_next(Engine& engine);

// Opens a data file as text through the data sources (a missing file asks Retry or Cancel).
// The new handle, or 0 when too many are open or the handles ran out (reported).
int32_t text_file_open(Engine& engine, std::string_view name);
// nullptr for a handle that is not open.
TextFile* text_file_find(Engine& engine, int32_t handle);
// False for a handle that is not open.
bool text_file_close(Engine& engine, int32_t handle);

}  // namespace vostel
