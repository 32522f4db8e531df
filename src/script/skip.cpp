/*
 * Keeps the skip and auto switches in engine.skip and answers whether the script is skipping at
 * this moment. set_skip_mode turns a mode number into the three switches, resolving modes 1 and 5
 * by calling itself with a concrete mode. skipping_now reads those switches together with the hold
 * count, the Caps Lock latch and the interpreter's line_read flag. It may switch read-only skip
 * off as a side effect.
 */
#include "script/skip.h"

#include "resource/environment.h"
#include "script/debugger.h"
#include "script/host.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// The host's input slots for decide, cancel and middle; all three presses are consumed when a
// cancel press stops Caps Lock skipping.
constexpr int32_t kDecideSlot = 130;
constexpr int32_t kCancelSlot = 131;
constexpr int32_t kMiddleSlot = 136;

bool input_down(Engine& engine, int32_t slot) { return engine.host->input_down(engine, slot); }

// The answer does not matter here: the presses are only consumed.
void take_press(Engine& engine, int32_t slot) { engine.host->input_take_press(engine, slot); }

}  // namespace

void set_skip_mode(Engine& engine, int32_t mode) {
  SkipState& s = *engine.skip;
  switch (mode) {
    case 0:
      s.skip_all = s.skip_read = s.auto_mode = false;
      break;
    case 1:
      // Both targets clear auto mode, so mode 1 always ends auto mode.
      if (!s.skip_means_read) {
        set_skip_mode(engine, 4);
      } else {
        s.skip_all = false;
        set_skip_mode(engine, 2);
      }
      break;
    case 2:
      s.skip_read = true;
      s.auto_mode = false;
      break;
    case 3:
      s.skip_all = s.skip_read = false;
      s.auto_mode = true;
      break;
    case 4:
      s.skip_all = true;
      s.skip_read = s.auto_mode = false;
      break;
    case 5:
      // TOVAMENU is read on each call, so a change takes effect at the next request. The recursion
      // is at most two levels deep, because 1 resolves to 2 or 4.
      set_skip_mode(engine, env_int(engine, EnvKey::kTovaMenu) != 0 ? 1 : 4);
      break;
    default:
      break;
  }
}

void caps_lock_off(Engine& engine) {
  if (engine.host->input_captured(engine)) return;
  engine.skip->caps_lock = false;
}

bool skipping_now(Engine& engine) {
  SkipState& s = *engine.skip;
  // A nonzero hold overrides every mode, full skip included.
  if (s.skip_hold != 0) return false;
  if (s.skip_all) return true;
  // While input is locked the Caps Lock key does not count.
  const bool caps_lock = s.caps_lock && !engine.host->input_locked(engine);
  if (caps_lock || s.skip_read) {
    // At the first unread line, read-only skip is switched off and stays off when read lines
    // follow. The Caps Lock latch is not cleared, so latched skipping resumes on the next read
    // line.
    if (!engine.interp.line_read) {
      s.skip_read = false;
      return false;
    }
    if (caps_lock && input_down(engine, kCancelSlot)) {
      // Holding the right button while Caps Lock latches skipping stops it.
      take_press(engine, kCancelSlot);
      take_press(engine, kDecideSlot);
      take_press(engine, kMiddleSlot);
      s.skip_read = false;
      caps_lock_off(engine);
      pump_messages(engine);
      return false;
    }
    return true;
  }
  // Auto mode counts as skipping only with auto_skips set; for example, mode 3 with auto_skips
  // false answers false here.
  return s.auto_mode && s.auto_skips;
}

void skip_reset(Engine& engine) {
  SkipState& s = *engine.skip;
  s.skip_all = s.skip_read = s.auto_mode = false;
}

}  // namespace vostel
