#include "script/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/encoding.h"
#include "common/strformat.h"
#include "resource/sources.h"
#include "shell/engine.h"

namespace vostel {
namespace {

BoxAnswer show_box(Engine& engine, BoxKind kind, BoxButtons buttons, std::string_view text,
                   bool to_clipboard) {
  const std::string cut = sjis_truncate(text, kBoxTextMax);
  const std::string utf8 = cp932_to_utf8_lossy(cut);
  const auto& hook =
      kind == BoxKind::kError ? engine.reports.before_error : engine.reports.before_warning;
  if (hook) hook();
  if (to_clipboard) engine.platform.clipboard_set_text(utf8);
  engine.platform.window_to_front();
  return engine.platform.message_box(kind, buttons, cp932_to_utf8_lossy(engine.title), utf8);
}

}  // namespace

void retry_or_quit_box(Engine& engine, std::string_view text) {
  if (show_box(engine, BoxKind::kError, BoxButtons::kRetryCancel, text, true) ==
      BoxAnswer::kRetry) {
    return;
  }
  end_program(engine, -1);
}

void retry_or_quit_boxf(Engine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = str_vprintf(format, args);
  va_end(args);
  retry_or_quit_box(engine, text);
}

void error_box(Engine& engine, std::string_view text) {
  show_box(engine, BoxKind::kError, BoxButtons::kOk, text, true);
}

void warning_box(Engine& engine, std::string_view text) {
  show_box(engine, BoxKind::kWarning, BoxButtons::kOk, text, true);
}

void info_box(Engine& engine, std::string_view text) {
  show_box(engine, BoxKind::kPlain, BoxButtons::kOk, text, false);
}

bool question_box(Engine& engine, std::string_view text) {
  return show_box(engine, BoxKind::kQuestion, BoxButtons::kYesNo, text, false) == BoxAnswer::kYes;
}

void debug_log(Engine& engine, std::string_view text) {
  if (release_mode(engine)) return;
  const auto path = writable_path(engine, "debugout.log");
  if (!path) return;
  // The log is only ever appended to, so a crash can cost at most its last line.
  std::FILE* f = std::fopen(path->c_str(), "a");
  if (!f) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(f, "%02d%02d%02d_%02d%02d %.*s\n", local.tm_year % 100, local.tm_mon + 1,
               local.tm_mday, local.tm_hour, local.tm_min, static_cast<int>(text.size()),
               text.data());
  std::fclose(f);
}

void debug_logf(Engine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = str_vprintf(format, args);
  va_end(args);
  debug_log(engine, text);
}

void end_program(Engine& engine, int code) {
  if (!engine.reports.exiting) {
    engine.reports.exiting = true;
    if (engine.reports.exit_hook) engine.reports.exit_hook();
  }
  engine.platform.exit_process(code);
  std::_Exit(code & 0xFF);  // not reached: back ends end the process themselves
}

}  // namespace vostel
