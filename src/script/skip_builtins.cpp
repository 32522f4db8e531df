#include "script/skip_builtins.h"

#include "script/interp.h"
#include "script/skip.h"
#include "shell/engine.h"

namespace vostel {
namespace {

bool mode(Engine& engine, int32_t m) {
  set_skip_mode(engine, m);
  return return_int(engine, 0);
}

bool skip_off(Engine& e, const BuiltinCall&) { return mode(e, 0); }
bool skip_on(Engine& e, const BuiltinCall&) { return mode(e, 1); }
bool skip_read_on(Engine& e, const BuiltinCall&) { return mode(e, 2); }
bool auto_on(Engine& e, const BuiltinCall&) { return mode(e, 3); }
bool skip_all_on(Engine& e, const BuiltinCall&) { return mode(e, 4); }
bool auto_mode(Engine& e, const BuiltinCall&) { return return_int(e, e.skip->auto_mode ? 1 : 0); }
bool skip_check(Engine& e, const BuiltinCall&) { return return_int(e, skipping_now(e) ? 1 : 0); }
bool line_was_read(Engine& e, const BuiltinCall&) {
  return return_int(e, e.interp.line_read ? 1 : 0);
}
bool auto_skips_set(Engine& e, const BuiltinCall&) {
  e.skip->auto_skips = builtin_int(e, 1) != 0;
  return return_int(e, 0);
}
bool skip_means_read_set(Engine& e, const BuiltinCall&) {
  e.skip->skip_means_read = builtin_int(e, 1) != 0;
  return return_int(e, 0);
}
bool skip_hold(Engine& e, const BuiltinCall&) {
  ++e.skip->skip_hold;
  caps_lock_off(e);
  return return_int(e, 0);
}
bool skip_release(Engine& e, const BuiltinCall&) {
  e.skip->skip_hold = 0;
  return return_int(e, 0);
}
bool skip_state(Engine& e, const BuiltinCall&) {
  const SkipState& s = *e.skip;
  return return_int(e, (s.skip_all ? 1 : 0) | (s.skip_read ? 2 : 0) | (s.auto_mode ? 4 : 0));
}
bool skip_state_set(Engine& e, const BuiltinCall&) {
  const int32_t bits = builtin_int(e, 1);
  e.skip->skip_all = (bits & 1) != 0;
  e.skip->skip_read = (bits & 2) != 0;
  e.skip->auto_mode = (bits & 4) != 0;
  return return_int(e, 0);
}

constexpr BuiltinDef kRows[] = {
    {"skip_off", BuiltinKind::kOrdinary, skip_off},
    {"skip_on", BuiltinKind::kOrdinary, skip_on},
    {"skip_read_on", BuiltinKind::kOrdinary, skip_read_on},
    {"auto_on", BuiltinKind::kOrdinary, auto_on},
    {"skip_all_on", BuiltinKind::kOrdinary, skip_all_on},
    {"auto_mode", BuiltinKind::kOrdinary, auto_mode},
    // Listed among the waiting built-ins, but it always answers at once.
    {"skip_check", BuiltinKind::kWaiting, skip_check},
    {"line_was_read", BuiltinKind::kOrdinary, line_was_read},
    {"auto_skips_set", BuiltinKind::kOrdinary, auto_skips_set},
    {"skip_means_read_set", BuiltinKind::kOrdinary, skip_means_read_set},
    {"skip_hold", BuiltinKind::kOrdinary, skip_hold},
    {"skip_release", BuiltinKind::kOrdinary, skip_release},
    {"skip_state", BuiltinKind::kOrdinary, skip_state},
    {"skip_state_set", BuiltinKind::kOrdinary, skip_state_set},
};

}  // namespace

std::span<const BuiltinDef> skip_builtins() { return kRows; }

}  // namespace vostel
