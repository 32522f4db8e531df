// The player's requests that the game's own scripts answer: save, load and the configuration
// screen, asked for from the menu or a function key. A request is posted, kept pending until
// the run cycle reaches the point between frames where the scripts may hear it, and then
// becomes the current request and is raised as a script event. While a script's own menu screen
// blocks requests they stay pending, and the screen hears one system-menu event per request.
#pragma once

#include <cstdint>

namespace vostel {

struct Engine;

enum SystemRequest : int32_t {
  kRequestNone = 0,
  kRequestLoad = 1,
  kRequestLoadAs = 2,
  kRequestSave = 3,
  kRequestSaveAs = 4,
  kRequestF12 = 98,
  kRequestConfig = 99,
};

// The script events the requests raise.
inline constexpr uint32_t kEventLoadRequest = 0xAAF02220;
inline constexpr uint32_t kEventSaveRequest = 0x7CE76169;
inline constexpr uint32_t kEventF12Request = 0xCA908215;
inline constexpr uint32_t kEventConfigRequest = 0x24B05F59;
inline constexpr uint32_t kEventSystemMenu = 0x42629F01;

struct SystemRequests {
  int32_t pending = kRequestNone;
  int32_t current = kRequestNone;  // until a script clears it
  bool blocked = false;            // a script's own menu screen is open
  bool posted = false;             // posted since the run cycle last looked
  // A script has enabled saving (the save items and F2 act only then).
  bool save_allowed = false;
};

// Posts a request unless input is locked.
void post_system_request(Engine& engine, int32_t request);
// The run cycle's step between frames: the pending request becomes current and its event is
// raised, unless requests are blocked (then the system-menu event tells the scripts).
void deliver_system_request(Engine& engine);
// Every pass starts without requests, block or saving.
void system_requests_reset(Engine& engine);

}  // namespace vostel
