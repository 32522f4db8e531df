/*
 * Keeps one bitmap of read lines per module name in engine.readmarks, where a handle is a record's
 * 1-based index and 0 means none. readmarks_load fills the list from the file once,
 * readmarks_attach gives a loaded module its handle, mark_line tests and sets a line's bit as the
 * script runs, and readmarks_save writes the surviving records and empties the list.
 */
#include "script/readmarks.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"
#include "common/byte_reader.h"
#include "common/host_path.h"
#include "common/sjis.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

int32_t readmarks_find(Engine& engine, std::string_view name) {
  const auto& records = engine.readmarks->records;
  // Newest first, as the engine's list is kept.
  for (size_t i = records.size(); i-- > 0;) {
    // Emptied slots are skipped, so a replaced record is never found again; the name match ignores
    // case.
    if (records[i] && sjis_equal_nocase(records[i]->name, name)) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t readmarks_add(Engine& engine, ReadMarks record) {
  auto& records = engine.readmarks->records;
  records.push_back(std::make_unique<ReadMarks>(std::move(record)));
  // The handle is the new size, so the third record gets 3; slots are reset rather than erased, so
  // earlier handles keep their index.
  return static_cast<int32_t>(records.size());
}

int32_t readmarks_attach(Engine& engine, std::string_view name, uint32_t line_count) {
  const int32_t found = readmarks_find(engine, name);
  if (found) {
    ReadMarks* record = engine.readmarks->get(found);
    // A record is reused only when the line count still matches; otherwise its slot is emptied and
    // a fresh, all-zero bitmap replaces it.
    if (line_count != 0 && record->line_count == line_count) return found;
    engine.readmarks->records[static_cast<size_t>(found) - 1].reset();
  }
  // A module without lines gets no record and handle 0.
  if (line_count == 0) return 0;
  ReadMarks fresh;
  fresh.name = std::string(name);
  fresh.line_count = line_count;
  fresh.bitmap.assign(readmarks_bitmap_size(line_count), 0);
  return readmarks_add(engine, std::move(fresh));
}

void mark_line(Engine& engine, int32_t line) {
  Interp& in = engine.interp;
  ScriptThread& thread = *in.thread;
  CallFrame& frame = thread.frame();
  // The frame resolves its handle once, from the module that owns its body.
  if (frame.read_marks == kReadMarksUnknown) {
    const ScriptModule* module = frame.body ? frame.body->module : nullptr;
    frame.read_marks = module && module->read_marks ? module->read_marks : kReadMarksNone;
  }
  ReadMarks* record = engine.readmarks->get(frame.read_marks);
  if (!record) {
    // A call into a module without marks leaves the flag as the caller's line set it.
    if (thread.depth == 0) in.line_read = false;
    return;
  }
  if (line < 0) {
    in.line_read = false;
    return;
  }
  const uint32_t byte = static_cast<uint32_t>(line) / 8;
  if (byte >= record->bitmap.size()) {
    in.line_read = false;  // beyond the bitmap: not read, and not marked
    return;
  }
  const uint8_t bit = static_cast<uint8_t>(1u << (line % 8));
  // line_read tells whether the line was read before this visit, so the first visit reads false
  // and sets the bit.
  in.line_read = (record->bitmap[byte] & bit) != 0;
  record->bitmap[byte] |= bit;
}

std::vector<ReadMarks> readmarks_parse(std::span<const uint8_t> file) {
  std::vector<ReadMarks> out;
  ByteReader in(file);
  for (;;) {
    std::span<const uint8_t> name;
    uint32_t size = 0;
    uint32_t lines = 0;
    std::span<const uint8_t> bitmap;
    // Each record holds a 128-byte name, the bitmap size, the line count, 12 ignored bytes and
    // then the bitmap.
    if (!in.bytes(128, name) || !in.u32(size) || !in.u32(lines) || !in.skip(12) ||
        !in.bytes(size, bitmap)) {
      break;  // a record cut short ends the file; the records before it count
    }
    ReadMarks r;
    // The name's terminating zero is forced: the field may be full.
    const auto* text = reinterpret_cast<const char*>(name.data());
    r.name.assign(text, strnlen(text, 127));
    r.line_count = lines;
    r.bitmap.assign(bitmap.begin(), bitmap.end());
    out.push_back(std::move(r));
  }
  return out;
}

void readmarks_load(Engine& engine) {
  ReadMarkList& list = *engine.readmarks;
  if (list.loaded) return;
  list.loaded = true;
  const auto path = writable_path(engine, kReadMarkFile);
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(4096);
  char chunk[65536];
  // Whole chunks are read, so the total may pass the limit by up to one chunk before the trim
  // below.
  while (in && bytes.size() < kReadMarkFileLimit) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (bytes.size() > kReadMarkFileLimit) bytes.resize(kReadMarkFileLimit);
  for (ReadMarks& r : readmarks_parse(bytes)) readmarks_add(engine, std::move(r));
}

void readmarks_save(Engine& engine) {
  ReadMarkList& list = *engine.readmarks;
  std::vector<uint8_t> file;
  // Records are written from the last added back to the first, and emptied slots are left out.
  for (size_t i = list.records.size(); i-- > 0;) {
    const ReadMarks* r = list.records[i].get();
    if (!r) continue;
    uint8_t name[128] = {};
    std::memcpy(name, r->name.data(), std::min<size_t>(r->name.size(), 127));
    file.insert(file.end(), name, name + sizeof name);
    put_u32le(file, static_cast<uint32_t>(r->bitmap.size()));
    put_u32le(file, r->line_count);
    file.resize(file.size() + 12, 0);
    file.insert(file.end(), r->bitmap.begin(), r->bitmap.end());
  }
  const bool empty = file.empty();
  // The list is emptied even when nothing gets written because saving is disabled or no path
  // exists.
  list.records.clear();
  if (empty || env_int(engine, EnvKey::kLoadSaveDisable) != 0) return;
  const auto path = writable_path(engine, kReadMarkFile);
  if (!path) return;
  const size_t slash = path->rfind('/');
  if (slash != std::string::npos) host_make_folders(path->substr(0, slash));
  std::string error;
  if (!write_file_atomic(*path, file, &error)) {
    debug_logf(engine, "readmarks_save : %s", error.c_str());
  }
}

}  // namespace vostel
