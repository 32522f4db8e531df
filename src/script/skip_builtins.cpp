/*
 * Exposes the skip state to scripts as built-ins. These are thin wrappers over set_skip_mode and
 * skipping_now, plus direct reads and writes of SkipState fields, all listed in kRows and handed
 * out by skip_builtins.
 */
#include "script/skip_builtins.h"

#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/skip.h"
#include "shell/engine.h"

namespace vostel::builtin {

void skip_off(Engine& e) { set_skip_mode(e, 0); }
void skip_on(Engine& e) { set_skip_mode(e, 1); }
void skip_read_on(Engine& e) { set_skip_mode(e, 2); }
void auto_on(Engine& e) { set_skip_mode(e, 3); }
void skip_all_on(Engine& e) { set_skip_mode(e, 4); }
int32_t auto_mode(Engine& e) { return e.skip->auto_mode ? 1 : 0; }
// Listed among the waiting built-ins, but it always answers at once.
bool skip_check(Engine& e, const BuiltinCall&) { return return_int(e, skipping_now(e) ? 1 : 0); }
// Reflects the interpreter's line_read flag, which mark_line sets in the line instruction of
// thread 0.
int32_t line_was_read(Engine& e) { return e.interp.line_read ? 1 : 0; }
void auto_skips_set(Engine& e, int32_t on) { e.skip->auto_skips = on != 0; }
void skip_means_read_set(Engine& e, int32_t on) { e.skip->skip_means_read = on != 0; }
void skip_hold(Engine& e) {
  // Holds are counted up, but one skip_release clears any number of them at once. A hold also
  // drops the Caps Lock latch, unless input is captured.
  ++e.skip->skip_hold;
  caps_lock_off(e);
}
void skip_release(Engine& e) { e.skip->skip_hold = 0; }
int32_t skip_state(Engine& e) {
  const SkipState& s = *e.skip;
  // Bits: 1 full skip, 2 read-only skip, 4 auto; for example, read-only skip together with auto
  // gives 6.
  return (s.skip_all ? 1 : 0) | (s.skip_read ? 2 : 0) | (s.auto_mode ? 4 : 0);
}
void skip_state_set(Engine& e, int32_t bits) {
  // Writes all three switches straight from the bits, without set_skip_mode's rules, so a
  // combination such as 7 is kept as given; higher bits are ignored.
  e.skip->skip_all = (bits & 1) != 0;
  e.skip->skip_read = (bits & 2) != 0;
  e.skip->auto_mode = (bits & 4) != 0;
}

}  // namespace vostel::builtin

namespace vostel {
namespace {

constexpr BuiltinDef kRows[] = {
    // the modes
    BUILTIN(skip_off),
    BUILTIN(skip_on),
    BUILTIN(skip_read_on),
    BUILTIN(auto_on),
    BUILTIN(skip_all_on),
    BUILTIN(auto_mode),
    // skipping now; the current line read before
    BUILTIN(skip_check),
    BUILTIN(line_was_read),
    // switches, the hold, and the state as bits
    BUILTIN(auto_skips_set),
    BUILTIN(skip_means_read_set),
    BUILTIN(skip_hold),
    BUILTIN(skip_release),
    BUILTIN(skip_state),
    BUILTIN(skip_state_set),
};
// Checked at compile time, so a malformed row fails the build.
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> skip_builtins() { return kRows; }

}  // namespace vostel
