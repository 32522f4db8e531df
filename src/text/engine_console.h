// The message console as the engine holds it: the pending text, the pen, the control records
// applied live or replayed from the history, line breaking onto the console page, and the
// events that tell the scripts what was drawn.
#pragma once

#include <string_view>

namespace vostel {

struct Engine;

// Applies a control record ("n", "c0x…", "v1name", …); `live` for a record made now, false for
// one replayed from the history.
void console_record(Engine& engine, std::string_view record, bool live);

}  // namespace vostel
