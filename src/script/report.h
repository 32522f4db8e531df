// Error and message boxes, the debug log and the end of the program after an error. Errors are
// shown, never thrown: every Part reports through these functions, which ask the platform's
// message box over the main window.
//
// All texts here are Shift-JIS (the engine's own messages are written as UTF-8 literals and
// converted with sjis()); they are converted to UTF-8 only when they reach the platform.
#pragma once

#include <string>
#include <string_view>

namespace vostel {

struct Engine;

// What the reports keep between boxes. Before an error box the engine leaves full screen, and
// when the user gives up in a retry-or-quit box it releases what the orderly end releases; both
// go through the script host (script/host.h).
struct Reports {
  bool exiting = false;  // the release after a box runs once even if it reports again
};

// Longest box text, in bytes.
inline constexpr size_t kBoxTextMax = 1023;

// Error icon, Retry and Cancel; the text also goes to the clipboard. Returns after Retry; Cancel
// runs the exit hook and ends the program with exit code -1.
void retry_or_quit_box(Engine& engine, std::string_view text);
void retry_or_quit_boxf(Engine& engine, const char* format, ...);

// The script error report: the text, prefixed with the script position (module and line of the
// current frame and the frames below it), is logged and shown with Retry (go on) and Cancel (end
// the program). Nothing happens in release mode. The text is formatted before the position is
// added, so a module name never acts as a format.
void script_error(Engine& engine, std::string_view text);
void script_errorf(Engine& engine, const char* format, ...);
// The position prefix as script_error writes it ("START.MJO(12) : "); empty outside any module.
std::string script_position(Engine& engine);

// Error icon, OK; the text also goes to the clipboard.
void error_box(Engine& engine, std::string_view text);
// Warning icon, OK; the text also goes to the clipboard.
void warning_box(Engine& engine, std::string_view text);
// No icon, OK.
void info_box(Engine& engine, std::string_view text);
// Question icon, Yes and No: true for Yes.
bool question_box(Engine& engine, std::string_view text);

// Appends "yymmdd_hhmm text" to "debugout.log" at the writable path; nothing in release mode.
void debug_log(Engine& engine, std::string_view text);
void debug_logf(Engine& engine, const char* format, ...);

// Runs the exit hook (once) and ends the process with `code` (-1 becomes 255).
[[noreturn]] void end_program(Engine& engine, int code);

}  // namespace vostel
