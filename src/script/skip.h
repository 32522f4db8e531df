// Skip and auto modes: full skip passes every message, read-only skip passes the lines the
// player has already read and stops at the first unread one, auto mode lets text advance by
// itself. The Caps Lock key latches read-only skip while it is on; where the platform cannot
// switch the key itself, the engine keeps the latch.
#pragma once

#include <cstdint>

namespace vostel {

struct Engine;

struct SkipState {
  bool skip_all = false;
  bool skip_read = false;
  bool auto_mode = false;
  bool auto_skips = false;       // auto mode counts as skipping
  bool skip_means_read = false;  // the plain skip request selects read-only skip
  int32_t skip_hold = 0;         // while not 0 nothing counts as skipping
  bool caps_lock = false;        // the engine's Caps Lock latch
};

// Modes: 0 off, 1 skip (full, or read-only with skip_means_read), 2 read-only skip, 3 auto,
// 4 full skip, 5 the menu's skip (1 with TOVAMENU, else 4); others change nothing.
void set_skip_mode(Engine& engine, int32_t mode);
// Whether skipping is active now.
bool skipping_now(Engine& engine);
// Switches the Caps Lock latch off (unless a thread holds the input capture).
void caps_lock_off(Engine& engine);
// The pass reset clears the modes (auto_skips and skip_means_read stay).
void skip_reset(Engine& engine);

}  // namespace vostel
