#include "script/readmarks.h"

#include "common/sjis.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {

int32_t readmarks_find(Engine& engine, std::string_view name) {
  const auto& records = engine.readmarks.records;
  // Newest first, as the engine's list is kept.
  for (size_t i = records.size(); i-- > 0;) {
    if (records[i] && sjis_equal_nocase(records[i]->name, name)) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t readmarks_add(Engine& engine, ReadMarks record) {
  auto& records = engine.readmarks.records;
  records.push_back(std::make_unique<ReadMarks>(std::move(record)));
  return static_cast<int32_t>(records.size());
}

int32_t readmarks_attach(Engine& engine, std::string_view name, uint32_t line_count) {
  const int32_t found = readmarks_find(engine, name);
  if (found) {
    ReadMarks* record = engine.readmarks.get(found);
    if (line_count != 0 && record->line_count == line_count) return found;
    engine.readmarks.records[static_cast<size_t>(found) - 1].reset();
  }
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
  if (frame.read_marks == kReadMarksUnknown) {
    const ScriptModule* module = frame.body ? frame.body->module : nullptr;
    frame.read_marks = module && module->read_marks ? module->read_marks : kReadMarksNone;
  }
  ReadMarks* record = engine.readmarks.get(frame.read_marks);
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
  in.line_read = (record->bitmap[byte] & bit) != 0;
  record->bitmap[byte] |= bit;
}

}  // namespace vostel
