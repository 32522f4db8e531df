#include "script/report_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/strformat.h"
#include "platform/platform.h"
#include "resource/sources.h"
#include "script/builtin_rows.h"
#include "script/host.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

constexpr size_t kTextMax = 511;

// The arguments as the message built-ins show them, first argument first, each followed by a
// blank.
std::string format_args(Engine& engine, int32_t argc) {
  std::string out;
  for (int32_t i = 1; i <= argc; ++i) {
    const ScriptValue& v = builtin_arg(engine, i);
    switch (v.type) {
      case kTypeInt:
        out += str_printf("%d ", v.i);
        break;
      case kTypeFloat:
        out += str_printf("%f ", static_cast<double>(v.f));
        break;
      case kTypeString:
        out += std::string(as_text(v)) + " ";
        break;
      case kTypeIntArray:
        out += "[INT_ARRAY] ";
        break;
      case kTypeFloatArray:
        out += "[FIXED_ARRAY] ";
        break;
      default:
        out += "[STRING_ARRAY] ";
        break;
    }
  }
  return sjis_truncate(out, kTextMax);
}

// Shown over the current picture, owned by the main window and captioned with its title.
BoxAnswer script_box(Engine& engine, BoxKind kind, BoxButtons buttons, const std::string& text) {
  engine.host->present(engine);
  engine.platform.window_to_front();
  return engine.platform.message_box(kind, buttons, cp932_to_utf8_lossy(engine.title),
                                     cp932_to_utf8_lossy(text));
}

// A box of the plain or warning family: its answer as 1 (OK, Yes, Retry) or 0.
bool plain_box(Engine& engine, const BuiltinCall& call, BoxKind kind, BoxButtons buttons) {
  const BoxAnswer a = script_box(engine, kind, buttons, format_args(engine, call.argc));
  if (buttons == BoxButtons::kOk) return return_int(engine, 0);
  return return_int(engine, a == BoxAnswer::kOk || a == BoxAnswer::kYes || a == BoxAnswer::kRetry);
}

// The error family is for authors: logged and shown outside release mode; a released game
// answers as if the player had agreed.
bool error_family(Engine& engine, const BuiltinCall& call, BoxButtons buttons) {
  if (release_mode(engine)) return return_int(engine, buttons == BoxButtons::kOk ? 0 : 1);
  const std::string text = format_args(engine, call.argc);
  debug_log(engine, text);
  const BoxAnswer a = script_box(engine, BoxKind::kError, buttons, text);
  if (buttons == BoxButtons::kOk) return return_int(engine, 0);
  return return_int(engine, a == BoxAnswer::kOk || a == BoxAnswer::kYes || a == BoxAnswer::kRetry);
}

}  // namespace

namespace builtin {

bool debugout(Engine& engine, const BuiltinCall& call) {
  if (!release_mode(engine)) debug_log(engine, format_args(engine, call.argc));
  return return_int(engine, 0);
}

int32_t debug_mode(Engine& engine) { return release_mode(engine) ? 0 : 1; }

#define VOSTEL_PLAIN(name, kind, buttons)                               \
  bool name(Engine& engine, const BuiltinCall& call) {                  \
    return plain_box(engine, call, BoxKind::kind, BoxButtons::buttons); \
  }
VOSTEL_PLAIN(msgbox, kPlain, kOk)
VOSTEL_PLAIN(msgbox_okcancel, kPlain, kOkCancel)
VOSTEL_PLAIN(msgbox_yesno, kPlain, kYesNo)
VOSTEL_PLAIN(msgbox_retrycancel, kPlain, kRetryCancel)
VOSTEL_PLAIN(msgbox_warning, kWarning, kOk)
VOSTEL_PLAIN(msgbox_warning_okcancel, kWarning, kOkCancel)
VOSTEL_PLAIN(msgbox_warning_yesno, kWarning, kYesNo)
VOSTEL_PLAIN(msgbox_warning_retrycancel, kWarning, kRetryCancel)
#undef VOSTEL_PLAIN

bool msgbox_error(Engine& e, const BuiltinCall& c) { return error_family(e, c, BoxButtons::kOk); }
bool msgbox_error_okcancel(Engine& e, const BuiltinCall& c) {
  return error_family(e, c, BoxButtons::kOkCancel);
}
bool msgbox_error_yesno(Engine& e, const BuiltinCall& c) {
  return error_family(e, c, BoxButtons::kYesNo);
}
bool msgbox_error_retrycancel(Engine& e, const BuiltinCall& c) {
  return error_family(e, c, BoxButtons::kRetryCancel);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // the debug log
    BUILTIN(debugout),
    BUILTIN(debug_mode),
    // plain and warning boxes
    BUILTIN(msgbox),
    BUILTIN(msgbox_okcancel),
    BUILTIN(msgbox_yesno),
    BUILTIN(msgbox_retrycancel),
    BUILTIN(msgbox_warning),
    BUILTIN(msgbox_warning_okcancel),
    BUILTIN(msgbox_warning_yesno),
    BUILTIN(msgbox_warning_retrycancel),
    // error boxes, for authors
    BUILTIN(msgbox_error),
    BUILTIN(msgbox_error_okcancel),
    BUILTIN(msgbox_error_yesno),
    BUILTIN(msgbox_error_retrycancel),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> report_builtins() { return kRows; }

}  // namespace vostel
