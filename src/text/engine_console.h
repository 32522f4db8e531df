// The message console as the engine holds it: the pending text, the pen, the control records
// applied live or replayed from the history, line breaking onto the console page, and the
// events that tell the scripts what was drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/value.h"

namespace vostel {

struct Engine;
struct Console;

Console& console(Engine& engine);

// Applies a control record ("n", "c0x…", "v1name", …); `live` for a record made now, false for
// one replayed from the history.
void console_record(Engine& engine, std::string_view record, bool live);

// The print instruction: one step of printing the pending text; true when the instruction must
// run again.
bool console_print(Engine& engine);
// The control instruction: the record built from the instruction's values (first value first)
// and applied live, or a value appended to the pending text ("d"). True when the record makes the
// thread wait (its frame's deadline is set).
bool console_control(Engine& engine, std::string_view letter, std::span<const ScriptValue> values);
// Appends to the pending text, cut at a character boundary to what the console can hold.
void console_text_append(Engine& engine, std::string_view bytes);

// Once the window exists: the console on the front page over the whole client area.
void console_open(Engine& engine);
// At every start of the start module.
void console_reset(Engine& engine);
// Ends the console line of the text log (it is printed).
void console_log_flush(Engine& engine);

// One step of a replay of the page at `position` (-1: the newest page) for the calling frame;
// true when the replay is done.
bool console_replay_step(Engine& engine, int32_t position, bool nowait);

// The text-started events of the built-ins: raised unless already started (or replaying).
void console_text_begin(Engine& engine, int32_t page, int32_t value);
void console_text_end(Engine& engine, int32_t page, int32_t value);

// ---- What a save holds ----
// The history buffer as it is now, byte for byte.
void history_copy(Engine& engine, std::span<uint8_t, 40000> out);
// A history read from a save: false, and nothing changed, when its entries cannot be walked;
// otherwise it becomes the history, trimmed to its newest page wait.
bool history_restore(Engine& engine, std::span<const uint8_t, 40000> bytes);
// The text-started flag (a save's start value).
bool console_text_started(Engine& engine);

}  // namespace vostel
