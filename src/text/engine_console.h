// The message console as the engine holds it: the pending text, the pen, the control records
// applied live or replayed from the history, line breaking onto the console page, and the
// events that tell the scripts what was drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vostel {

struct Engine;

// Applies a control record ("n", "c0x…", "v1name", …); `live` for a record made now, false for
// one replayed from the history.
void console_record(Engine& engine, std::string_view record, bool live);

// ---- What a save holds ----
// The history buffer as it is now, byte for byte.
void history_copy(Engine& engine, std::span<uint8_t, 40000> out);
// A history read from a save: false, and nothing changed, when its entries cannot be walked;
// otherwise it becomes the history, trimmed to its newest page wait.
bool history_restore(Engine& engine, std::span<const uint8_t, 40000> bytes);
// The text-started flag (a save's start value).
bool console_text_started(Engine& engine);

}  // namespace vostel
