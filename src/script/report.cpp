/*
 * Shows the engine's message boxes, writes the debug log and ends the process after an error.
 * Every box goes through show_box, which cuts the Shift-JIS text to kBoxTextMax bytes, converts it
 * and the window title to UTF-8, optionally copies the text to the clipboard and raises the main
 * window first. script_error builds its message from script_position, which walks up to four
 * frames of the current thread, logs it and passes it to retry_or_quit_box, where Cancel leads to
 * end_program. Reports::exiting keeps the exit hook from running twice when a report happens
 * during the hook.
 */
#include "script/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/encoding.h"
#include "common/strformat.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/sources.h"
#include "script/host.h"
#include "script/interp.h"
#include "shell/engine.h"

namespace vostel {
namespace {

BoxAnswer show_box(Engine& engine, BoxKind kind, BoxButtons buttons, std::string_view text,
                   bool to_clipboard) {
  // The limit is applied to the Shift-JIS bytes before conversion, so the UTF-8 text shown may be
  // longer than kBoxTextMax bytes.
  const std::string cut = sjis_truncate(text, kBoxTextMax);
  const std::string utf8 = cp932_to_utf8_lossy(cut);
  // Only error boxes call the host hook first; warning, plain and question boxes leave the window
  // as it is.
  if (kind == BoxKind::kError) engine.host->before_error_box(engine);
  if (to_clipboard) engine.platform.clipboard_set_text(utf8);
  engine.platform.window_to_front();
  return engine.platform.message_box(kind, buttons, cp932_to_utf8_lossy(engine.title), utf8);
}

}  // namespace

void retry_or_quit_box(Engine& engine, std::string_view text) {
  // Retry returns to the caller, which goes on as before; any other answer ends the program with
  // code -1.
  if (show_box(engine, BoxKind::kError, BoxButtons::kRetryCancel, text, true) ==
      BoxAnswer::kRetry) {
    return;
  }
  end_program(engine, -1);
}

void retry_or_quit_boxf(Engine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The format is expanded here and only the finished text is passed on, so retry_or_quit_box
  // never treats its text as a format.
  const std::string text = str_vprintf(format, args);
  va_end(args);
  retry_or_quit_box(engine, text);
}

namespace {

// "NAME(line)" of one frame, when it runs inside a module.
bool frame_position(const CallFrame& frame, std::string& out) {
  // A frame needs a body, a module and a code pointer; an abandoned frame (null code) counts as
  // outside a module, and script_position writes it as "?(0)".
  if (!frame.body || !frame.body->module || !frame.code) return false;
  out += frame.body->module->name;
  out += "(" + std::to_string(frame.line) + ")";
  return true;
}

// The current thread's current frame, when it runs inside a module.
const CallFrame* current_module_frame(Engine& engine) {
  const ScriptThread* thread = engine.interp.thread;
  // The current pointer is checked against the list before its frames are read.
  if (!thread || !engine.interp.threads.alive(thread)) return nullptr;
  const CallFrame& current = thread->frames[static_cast<size_t>(thread->depth)];
  return current.body && current.body->module ? &current : nullptr;
}

}  // namespace

std::string script_position(Engine& engine) {
  if (!current_module_frame(engine)) return std::string();
  const ScriptThread* thread = engine.interp.thread;
  const int32_t depth = thread->depth;
  std::string out;
  // At most four frames: the current one and up to three below it. For example, depth 5 gives
  // frames 2 to 5, written as "A(1).B(7).C(3).D(12)".
  const int32_t first = depth >= 3 ? depth - 3 : 0;
  for (int32_t d = first; d <= depth; ++d) {
    std::string one;
    if (!frame_position(thread->frames[static_cast<size_t>(d)], one)) one = "?(0)";
    if (d > first) out += ".";
    out += one;
  }
  // A depth of 3 or more always yields four frames, and then the prefix ends with a line break so
  // the message starts on its own line.
  out += depth >= 3 ? " : \n" : " : ";
  return out;
}

void script_error(Engine& engine, std::string_view text) {
  // In release mode nothing is passed to the host, logged or shown.
  if (release_mode(engine)) return;
  if (const CallFrame* frame = current_module_frame(engine)) {
    // The host gets the module and line of the current frame, which is the last position in the
    // prefix.
    engine.host->script_error_at(engine, frame->body->module->name, frame->line);
  }
  // Only the error text is cut to 511 bytes, so the position prefix is never cut here; show_box
  // later cuts the whole message to kBoxTextMax.
  const std::string message = script_position(engine) + sjis_truncate(text, 511);
  debug_log(engine, message);
  retry_or_quit_box(engine, message);
}

void script_errorf(Engine& engine, const char* format, ...) {
  // Returns before the variadic arguments are read, so release mode never formats anything.
  if (release_mode(engine)) return;
  va_list args;
  va_start(args, format);
  const std::string text = str_vprintf(format, args);
  va_end(args);
  script_error(engine, text);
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
  // Without a writable path the message is dropped silently.
  if (!path) return;
  // The log is only ever appended to, so a crash can cost at most its last line.
  std::FILE* f = std::fopen(path->c_str(), "a");
  if (!f) return;
  const LocalTime now = local_time_now();
  // The year is printed as two digits (year % 100), and %.*s prints the view by its length, since
  // a string_view need not end with a zero byte.
  std::fprintf(f, "%02d%02d%02d_%02d%02d %.*s\n", now.year % 100, now.month, now.day, now.hour,
               now.minute, static_cast<int>(text.size()), text.data());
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
  // exiting is set before the hook runs, so a report inside at_exit that reaches end_program again
  // skips the hook and goes straight to exit_now.
  if (!engine.reports->exiting) {
    engine.reports->exiting = true;
    engine.host->at_exit(engine);
  }
  exit_now(engine.platform, code);
}

}  // namespace vostel
