// The lifecycle list: one row per subsystem saying what it does at each step of the engine's
// life — when the window exists, at every pass reset, after the initialiser, after a load, and
// in the orderly release at the end. Each step runs the rows in list order, and that order is
// the one the engine documents (docs/architecture.md), so what runs when can be read off one
// table instead of being assembled at run time.
#pragma once

#include <span>
#include <string_view>

namespace vostel {

struct Engine;

using LifecycleStep = void (*)(Engine& engine);

struct LifecycleRow {
  std::string_view name = {};
  // Once at start-up, after the window is created.
  LifecycleStep open = nullptr;
  // Every pass reset; then, in the first one only, `first_pass`.
  LifecycleStep pass_reset = nullptr;
  LifecycleStep first_pass = nullptr;
  // After the initialiser: what exists now survives every pass reset.
  LifecycleStep make_permanent = nullptr;
  // After a load request, once the pass reset has run.
  LifecycleStep restore = nullptr;
  // The orderly release (`shutdown_release`); outside release mode the label is shown in the
  // window's title first.
  std::string_view release_label = {};
  LifecycleStep release = nullptr;
};

std::span<const LifecycleRow> lifecycle_rows();

// The steps, each running every row in order.
void lifecycle_open(Engine& engine);
// Ends with thread 0 created as the current thread, ready for the start module.
void pass_reset(Engine& engine);
void lifecycle_make_permanent(Engine& engine);
void lifecycle_restore(Engine& engine);
// Releases script and game state in the engine's fixed order (also what happens after Cancel in
// an error box).
void shutdown_release(Engine& engine);

}  // namespace vostel
