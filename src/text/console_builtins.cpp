/*
 * The console_* and backlog_* built-ins. Each reads its script arguments with builtin_int or
 * builtin_arg and fills in defaults for arguments left out. It then hands the work to the engine
 * console (console_record, console_text_begin and console_text_end, console_replay_step) or to the
 * history. Built-ins that may raise an event settle the stack through finish_call before they
 * raise it. kRows lists them for the interpreter's table and is checked at compile time.
 */
#include "text/console_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/graphics.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "text/console.h"
#include "text/control_record.h"
#include "text/engine_console.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

// A built-in that raises an event leaves the stack as a call does before the handler's frame
// opens on top of it.
void finish_call(Engine& e, const BuiltinCall& call, int32_t result) {
  // All argc arguments are popped first; when the call discards its result nothing is pushed in
  // its place.
  for (int32_t i = 0; i < call.argc; ++i) pop(e);
  if (!call.discard) push_int(e, result);
}

// The mark of a voice built-in, or none when i is outside the table.
const VoiceMark* mark(Engine& e, int32_t i) {
  // Valid indices are 0 to kVoiceMarkCount - 1; for example -1 or 20 give null, and the callers
  // then answer "" or 0.
  if (i < 0 || i >= static_cast<int32_t>(kVoiceMarkCount)) return nullptr;
  return &console(e).marks[static_cast<size_t>(i)];
}

// The history, its page operations set to page-wait mode or clear-only mode (the mode stays
// for the operations that use the last one).
History& history_in(Engine& e, bool page_wait_mode) {
  History& h = console(e).history;
  // The mode is written into the history itself, so backlog_page_back, which takes the history
  // directly, runs in whatever mode the previous backlog call left.
  h.page_wait_mode = page_wait_mode;
  return h;
}

}  // namespace

namespace builtin {

void console_set(Engine& e, int32_t page, int32_t left, int32_t top, int32_t width,
                 int32_t height) {
  FontSettings& s = console(e).s;
  s.page = page;
  // A page that is not live is reported as a script error and the console falls back to the
  // screen's front page; the area is still taken from the arguments.
  if (!page_is_live(e.graphics->pages, page)) {
    script_error(e, sjis("console_set : ページが存在しません"));
    s.page = e.graphics->screen.front;
  }
  // The pen moves to the area's top-left corner with it.
  s.left = s.x = left;
  s.top = s.y = top;
  s.area_w = width;
  s.area_h = height;
}

bool console_color(Engine& e, const BuiltinCall& call) {
  // Shadow is -1 (default) when the second argument is left out; going through a 'c' record puts
  // the change into the history as well as applying it.
  const int32_t shadow = call.argc >= 2 ? builtin_int(e, 2) : -1;
  console_record(e, record_make('c', {builtin_int(e, 1), shadow}), true);
  return return_int(e, 0);
}

bool console_font(Engine& e, const BuiltinCall& call) {
  // Defaults follow the size: no arguments give size 20, width 10, pitch 25 (20 * 5 / 4); size 32
  // alone gives width 16 and pitch 40.
  const int32_t size = call.argc >= 2 ? builtin_int(e, 2) : 20;
  const int32_t width = call.argc >= 3 ? builtin_int(e, 3) : size / 2;
  const int32_t pitch = call.argc >= 4 ? builtin_int(e, 4) : size * 5 / 4;
  const int32_t proportional = call.argc >= 5 ? builtin_int(e, 5) : 0;
  // The face name is cut to at most kFaceBytes - 1 bytes.
  const std::string_view face = sjis_cut(as_text(builtin_arg(e, 1)), kFaceBytes - 1);
  console_record(e, record_make('f', {size, width, pitch, proportional}, face), true);
  return return_int(e, 0);
}

void console_locate(Engine& e, int32_t x, int32_t y) {
  console_record(e, record_make('l', {x, y}), true);
}

void console_pos_set(Engine& e, int32_t x, int32_t y) {
  // Unlike console_locate this moves the pen directly, so nothing goes into the history and a
  // replay does not repeat it.
  console(e).s.x = x;
  console(e).s.y = y;
}

bool console_clear(Engine& e, const BuiltinCall& call) {
  // The stack is settled before the clear record, because that record raises the clear event and
  // its handler runs on top of this call.
  finish_call(e, call, 0);
  console_record(e, "w", true);
  return true;
}

bool console_text_begin(Engine& e, const BuiltinCall& call) {
  // Page and value default to 0 and become the text-start event's arguments.
  const int32_t page = call.argc >= 1 ? builtin_int(e, 1) : 0;
  const int32_t value = call.argc >= 2 ? builtin_int(e, 2) : 0;
  finish_call(e, call, 0);
  // Qualified to reach the engine console's function rather than this built-in of the same name.
  vostel::console_text_begin(e, page, value);
  return true;
}

bool console_text_end(Engine& e, const BuiltinCall& call) {
  const int32_t page = call.argc >= 1 ? builtin_int(e, 1) : 0;
  const int32_t value = call.argc >= 2 ? builtin_int(e, 2) : 0;
  finish_call(e, call, 0);
  vostel::console_text_end(e, page, value);
  return true;
}

void console_nowait_on(Engine& e) { console(e).nowait = true; }
void console_nowait_off(Engine& e) { console(e).nowait = false; }
// Pen position relative to the area's top-left corner; console_abs_x and console_abs_y give the
// raw pen.
int32_t console_get_x(Engine& e) { return console(e).s.x - console(e).s.left; }
int32_t console_get_y(Engine& e) { return console(e).s.y - console(e).s.top; }
int32_t console_abs_x(Engine& e) { return console(e).s.x; }
int32_t console_abs_y(Engine& e) { return console(e).s.y; }
int32_t console_is_text(Engine& e) { return console(e).started ? 1 : 0; }
int32_t console_font_size(Engine& e) { return console(e).s.size; }
std::string console_first_line(Engine& e) { return console(e).first_line; }
void console_newline_skip(Engine& e) { console(e).skip_newline = true; }

// Runs again, one step per cycle, until the page is drawn.
bool replay(Engine& e, const BuiltinCall& call, bool nowait) {
  // call_start is eight bytes before the frame's code pointer. Rewinding there and yielding makes
  // the interpreter run this same call again next cycle. console_replay_step picks up from the
  // place it kept in the frame. Only when a step reports the page done are the arguments popped
  // and 0 pushed.
  ScriptThread* const thread = e.interp.thread;
  CallFrame& f = thread->frame();
  uint8_t* const call_start = f.code - 8;
  const int32_t position = builtin_int(e, 1);
  if (!console_replay_step(e, position, nowait)) {
    f.code = call_start;
    set_turn_end(e, kTurnYield);
    return true;
  }
  finish_call(e, call, 0);
  return true;
}

bool backlog_replay(Engine& e, const BuiltinCall& call) { return replay(e, call, false); }
bool backlog_replay_nowait(Engine& e, const BuiltinCall& call) { return replay(e, call, true); }

int32_t backlog_page_count(Engine& e) { return history_page_count(history_in(e, false)); }

// Counts in clear-only mode, like backlog_page_count, with history_page_count's second argument
// set to true.
int32_t backlog_page_count_wait(Engine& e) {
  return history_page_count(history_in(e, false), true);
}

int32_t backlog_page_back(Engine& e, int32_t n) { return history_page_back(console(e).history, n); }

// The plain forms run in page-wait mode and the _clear forms in clear-only mode; q is passed on
// unchanged.
int32_t backlog_prev(Engine& e, int32_t q) { return history_prev_page(history_in(e, true), q); }
int32_t backlog_prev_clear(Engine& e, int32_t q) {
  return history_prev_page(history_in(e, false), q);
}
int32_t backlog_next(Engine& e, int32_t q) { return history_next_page(history_in(e, true), q); }
int32_t backlog_next_clear(Engine& e, int32_t q) {
  return history_next_page(history_in(e, false), q);
}

int32_t backlog_record_off(Engine& e) {
  // A counter rather than a flag: two offs followed by one on leave it at 1; console_reset sets it
  // back to 0.
  ++console(e).history.record_off;
  return 0;
}

int32_t backlog_record_on(Engine& e) {
  --console(e).history.record_off;
  return 0;
}

// The number of marks on this page that have been given a position.
int32_t console_voice_count(Engine& e) { return console(e).mark_current; }

std::string console_voice_name(Engine& e, int32_t i) {
  const VoiceMark* m = mark(e, i);
  return m ? m->name : std::string();
}

int32_t console_voice_y(Engine& e, int32_t i) {
  const VoiceMark* m = mark(e, i);
  return m ? m->y : 0;
}

int32_t console_voice_height(Engine& e, int32_t i) {
  const VoiceMark* m = mark(e, i);
  return m ? m->height : 0;
}

}  // namespace builtin

namespace {

// Each row ties a built-in's name to its function through BUILTIN; console_builtins returns the
// rows in this order.
constexpr BuiltinDef kRows[] = {
    BUILTIN(console_set),          BUILTIN(console_color),
    BUILTIN(console_font),         BUILTIN(console_locate),
    BUILTIN(console_pos_set),      BUILTIN(console_clear),
    BUILTIN(console_text_begin),   BUILTIN(console_text_end),
    BUILTIN(console_nowait_on),    BUILTIN(console_nowait_off),
    BUILTIN(console_get_x),        BUILTIN(console_get_y),
    BUILTIN(console_abs_x),        BUILTIN(console_abs_y),
    BUILTIN(console_is_text),      BUILTIN(console_font_size),
    BUILTIN(console_first_line),   BUILTIN(console_newline_skip),
    BUILTIN(backlog_replay),       BUILTIN(backlog_replay_nowait),
    BUILTIN(backlog_page_count),   BUILTIN(backlog_page_count_wait),
    BUILTIN(backlog_page_back),    BUILTIN(backlog_prev),
    BUILTIN(backlog_prev_clear),   BUILTIN(backlog_next),
    BUILTIN(backlog_next_clear),   BUILTIN(backlog_record_off),
    BUILTIN(backlog_record_on),    BUILTIN(console_voice_count),
    BUILTIN(console_voice_name),   BUILTIN(console_voice_y),
    BUILTIN(console_voice_height),
};
// A malformed table fails the build instead of failing at run time.
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> console_builtins() { return kRows; }

}  // namespace vostel
