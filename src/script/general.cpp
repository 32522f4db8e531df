/*
 * Holds the engine's random generator and its table of open script text files. random_next
 * advances a 32-bit multiply-add state and returns bits 16 to 30 of it. Open, find and close share
 * the map in engine.general, and a new handle comes from a counter that only rises.
 */
#include "script/general.h"

#include <climits>

#include "common/encoding.h"
#include "resource/sources.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {

void random_seed(Engine& engine, uint32_t seed) { engine.general->random_state = seed; }

int32_t random_next(Engine& engine) {
  uint32_t& state = engine.general->random_state;
  // The state wraps modulo 2^32. From seed 0 it becomes 2531011, and 2531011 >> 16 is 38, so the
  // first draw is 38.
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

int32_t text_file_open(Engine& engine, std::string_view name) {
  General& g = *engine.general;
  if (g.text_files.size() >= kTextFilesOpenMax) {
    script_errorf(engine, sjis("text_open : 同時に開けるテキストファイルは%d個までです").c_str(),
                  static_cast<int>(kTextFilesOpenMax));
    return 0;
  }
  // The counter stops here before the increment below would overflow, and from then on every open
  // fails.
  if (g.next_text_handle == INT32_MAX) {
    script_error(engine, sjis("text_open : テキストファイルを開き過ぎました"));
    return 0;
  }
  // Whatever stream Ffopen returns is stored under the new handle, even none; read_line treats a
  // missing stream as end of file.
  std::unique_ptr<DataStream> stream = Ffopen(engine, name, "rt");
  const int32_t handle = g.next_text_handle++;
  g.text_files[handle].stream = std::move(stream);
  return handle;
}

TextFile* text_file_find(Engine& engine, int32_t handle) {
  const auto it = engine.general->text_files.find(handle);
  return it == engine.general->text_files.end() ? nullptr : &it->second;
}

bool text_file_close(Engine& engine, int32_t handle) {
  return engine.general->text_files.erase(handle) != 0;
}

}  // namespace vostel
