#include "text/engine_console.h"

#include <algorithm>

#include "sound/engine_channels.h"

namespace vostel {

// Until the console is here, its voice records play at once.
void console_record(Engine& engine, std::string_view record, bool live) {
  if (record.size() >= 2 && record[0] == 'v') {
    voice_text_cue(engine, record.substr(2), record[1] - '0', !live);
  }
}
void history_copy(Engine&, std::span<uint8_t, 40000> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
}
bool history_restore(Engine&, std::span<const uint8_t, 40000>) { return true; }
bool console_text_started(Engine&) { return false; }

}  // namespace vostel
