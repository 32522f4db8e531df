// Timed input for headless runs: a text file with one event a line,
//
//   <time-ms> <event> <arguments...>     # comment
//
// where the time counts from the start of the run. Events:
//   key_down KEY | key_up KEY | key KEY          (key: down, then up 30 ms later)
//   mouse_move X Y
//   mouse_down BUTTON X Y | mouse_up BUTTON X Y | click BUTTON X Y
//   wheel DELTA                                  (+120 a notch away from the user)
//   close                                        (the window's close button)
//   quit                                         (a termination signal: no question asked)
//   focus 0|1 | menu COMMAND | drop PATH...
//   tool MESSAGE                                 (an outside tool's message: 0x9002, ...)
// KEY is a Windows virtual-key code (decimal or 0x..) or a name (RETURN, ESCAPE, SPACE, A, F1,
// UP, ...), optionally after "ALT+" (ALT+F4, ALT+RETURN); keys between "key_down ALT" and
// "key_up ALT" come with Alt held too. BUTTON is left, right, middle, x1 or x2.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vostel {

struct TimedEvent {
  uint32_t at_ms = 0;  // from the start of the run
  Event event;
};

struct InputScriptError {
  int line = 0;
  std::string message;
};

// Events sorted by time (stable for equal times). On a malformed line, nullopt and `error`.
std::optional<std::vector<TimedEvent>> parse_input_script(std::string_view text,
                                                          InputScriptError* error);

// A virtual-key code by name or number; nullopt when unknown.
std::optional<int32_t> virtual_key_code(std::string_view name);

}  // namespace vostel
