/*
 * Runs the message console for the engine. Each formatting step goes through record_apply, which
 * writes it into the history unless a replay is running, and then through apply. console_print
 * takes the interpreter's pending text one broken line per call; it draws the line, keeps the text
 * log and the voice marks, and raises the console's events. It returns false only when no text is
 * pending. console_replay_step walks the history from a position, feeding texts back into the
 * pending text and applying records with live false. It keeps its place in the frame's wait_aux so
 * that it can be resumed on later cycles.
 */
#include "text/engine_console.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/encoding.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "graphics/graphics.h"
#include "resource/environment.h"
#include "script/events.h"
#include "script/interp.h"
#include "script/thread.h"
#include "script/thread_builtins.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "sound/engine_channels.h"
#include "text/console.h"
#include "text/control_record.h"
#include "text/engine_text.h"
#include "text/line_break.h"

namespace vostel {
namespace {

constexpr std::string_view kOpenQuote = "\x81\x75";   // 「
constexpr std::string_view kCloseQuote = "\x81\x76";  // 」

// Raises a console event; the handlers get the arguments in the order given.
void raise(Engine& engine, uint32_t event, std::initializer_list<int32_t> args) {
  std::vector<ScriptValue> values;
  // Built last-first, as the 'g' record builds its values too: {page, value} goes in as value,
  // page.
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
    values.push_back(ScriptValue::of_int(*it));
  }
  event_send(engine, event, values);
}

bool replaying(const Console& c) { return c.replay != ReplayState::kNone; }
// No-wait comes from a 'z' record or console_nowait_on, or from a replay started with nowait.
bool no_wait(const Console& c) { return c.nowait || c.replay_nowait; }

std::string& pending(Engine& engine) { return engine.interp.pending_text; }

void log_flush(Engine& engine) {
  Console& c = console(engine);
  // A speaker with no text of its own still gives a line of just the prefix.
  if (c.log_line.empty() && c.log_speaker.empty()) return;
  const std::string line = text_log_take_line(c);
  // The log callback is optional; lines go to it converted from CP932 to UTF-8.
  if (engine.text->text_log) engine.text->text_log(cp932_to_utf8_lossy(line));
}

void pen_to_next_line(Console& c) {
  // The next line starts at the left edge plus the current indent, one pitch lower: left 40,
  // indent 24, pitch 30 and y 100 give x 64 and y 130.
  c.s.x = c.s.left + c.s.indent;
  c.s.y += c.s.pitch;
}

// The clear record's effect. A replay keeps the names its voice records gave the marks.
void clear(Engine& engine, Console& c) {
  // Flushing first ends the old page's log line before the pen goes back to the top-left corner.
  log_flush(engine);
  voice_marks_clear(c, replaying(c));
  c.nowait = false;
  c.s.speed = -1;
  c.s.indent = 0;
  c.s.x = c.s.left;
  c.s.y = c.s.top;
  c.first_line.clear();
  c.first_text = true;
  raise(engine, kEventClear, {});
}

void set_font(Engine& engine, Console& c, std::string_view record) {
  const int32_t size = record_value(record, 1);
  int32_t width = record_value(record, 2);
  int32_t pitch = record_value(record, 3);
  int32_t proportional = record_value(record, 4);
  // The -1 defaults work out as console_font's: size 20 gives width 10 and pitch 25.
  if (width == -1) width = size / 2;
  if (pitch == -1) pitch = size * 5 / 4;
  if (proportional == -1) proportional = 0;
  std::string face(record_font_face(record));
  // A record without a face keeps the current face.
  if (face.empty()) face = c.s.face;
  font_settings_set_font(c.s, face, size, width, pitch, proportional != 0);
  fontout_refresh_match(engine, c.s);
}

// A record's effect; true when it makes the calling thread wait.
bool apply(Engine& engine, Console& c, std::string_view record, bool live) {
  // An empty record does nothing and never waits.
  if (record.empty()) return false;
  const auto v = [&](int k) { return record_value(record, k); };
  switch (record[0]) {
    case 'n':
    // 'N' is what console_control writes inside a quote. Both letters act the same here, but the
    // replay's page-wait check looks only at "n", so a newline inside a quote never ends a
    // replayed page.
    case 'N':
      log_flush(engine);
      pen_to_next_line(c);
      // From here on, printed lines no longer add to first_line.
      c.first_text = false;
      raise(engine, kEventNewLine, {});
      return false;
    case 'c':
      c.s.colour = v(1);
      c.s.shadow = v(2);
      return false;
    case 'f':
      set_font(engine, c, record);
      return false;
    case 'g': {
      std::vector<ScriptValue> values;
      for (int k = 6; k >= 1; --k) {
        // Fields holding -99 are left out, so a cue with only two real values sends two integers.
        if (v(k) != -99) values.push_back(ScriptValue::of_int(v(k)));
      }
      event_send(engine, kEventGraphicCue, values);
      return false;
    }
    case 'l':
      c.s.x = v(1);
      c.s.y = v(2);
      return false;
    case 'o':
      c.saved_x = c.s.x;
      c.saved_y = c.s.y;
      c.s.x += v(1);
      c.s.y += v(2);
      return false;
    case 'r':
      c.s.x = c.saved_x;
      c.s.y = c.saved_y;
      return false;
    case 'p':
      log_flush(engine);
      // Leaving no-wait and resetting the speed here means the page-wait handler runs with normal
      // timing.
      c.nowait = false;
      c.s.speed = -1;
      raise(engine, kEventPageWait, {});
      show_script_position(engine);
      return false;
    case 's':
      c.s.speed = v(1);
      return false;
    case 't': {
      if (no_wait(c) || !engine.interp.thread) return false;
      CallFrame& f = engine.interp.thread->frame();
      // The deadline is the frame time plus the record's value, added as unsigned so that it wraps
      // instead of overflowing.
      f.wait_until = static_cast<int32_t>(frame_time(engine) + static_cast<uint32_t>(v(1)));
      if (f.wait_until == 0) f.wait_until = 1;  // 0 is "not waiting"
      return true;
    }
    case 'v': {
      const VoiceRecord voice = record_voice(record);
      // The third argument is true when the record comes from the history rather than being made
      // now.
      voice_text_cue(engine, voice.name, voice.digit, !live);
      return false;
    }
    case 'w':
      clear(engine, c);
      return false;
    case 'z':
      c.nowait = true;
      return false;
    default:
      return false;
  }
}

// Applies a record as `console_record` does; true when the thread waits.
bool record_apply(Engine& engine, std::string_view record, bool live) {
  Console& c = console(engine);
  // A live record that arrives during a replay is neither recorded nor applied, so script output
  // cannot disturb the page being redrawn.
  if (live && replaying(c)) return false;
  const bool skip = c.skip_newline;
  c.skip_newline = false;
  // skip_newline is used up by whichever record comes next. It drops only a newline made while the
  // pen is at the area's top-left corner, for example straight after a clear.
  if (skip && (record == "n" || record == "N") && c.s.x == c.s.left && c.s.y == c.s.top) {
    return false;
  }
  // Records go into the history flagged true; texts go in from console_print flagged false.
  if (!replaying(c)) history_append(c.history, record, true);
  return apply(engine, c, record, live);
}

BreakRules break_rules(Engine& engine, const Console& c) {
  BreakRules r;
  r.start_forbidden = env_string(engine, EnvKey::kGyoutouKinsoku);
  r.end_forbidden = env_string(engine, EnvKey::kGyoumatuKinsoku);
  r.type = env_int(engine, EnvKey::kKinsokuType);
  r.space_indent = env_int(engine, EnvKey::kSpaceIndent) != 0;
  r.indent_offset = env_int(engine, EnvKey::kIndentOffset);
  // Set by the bracket rewriting for the text now being printed, and reset by text_done.
  r.round_brackets = c.round_brackets;
  return r;
}

// The text of the current print is finished.
void text_done(Console& c) {
  // Forgetting the instruction lets its next print be recorded again.
  c.recorded_at = nullptr;
  c.marked_open = c.marked_close = c.round_brackets = false;
}

}  // namespace

Console& console(Engine& engine) { return engine.text->console; }

void console_record(Engine& engine, std::string_view record, bool live) {
  record_apply(engine, record, live);
}

void console_text_append(Engine& engine, std::string_view bytes) {
  std::string& p = pending(engine);
  // Once the pending text is full nothing more is added; otherwise the joined text is cut to
  // kPendingTextBytes (1023).
  if (p.size() >= kPendingTextBytes) return;
  std::string joined = p;
  joined.append(bytes);
  p = std::string(sjis_cut(joined, kPendingTextBytes));
}

bool console_print(Engine& engine) {
  Console& c = console(engine);
  std::string& p = pending(engine);
  if (p.empty()) {
    text_done(c);
    return false;
  }
  // Cut here too: the interpreter appends without the console.
  if (p.size() > kPendingTextBytes) p = std::string(sjis_cut(p, kPendingTextBytes));
  // The frame's code pointer identifies the print instruction, so the repeated calls that print
  // the lines of one text record it only once. With no thread there is no pointer, and every call
  // records.
  const void* at = engine.interp.thread ? engine.interp.thread->frame().code : nullptr;
  if (c.recorded_at != at || !at) {
    if (!replaying(c)) history_append(c.history, p, false);
    c.recorded_at = at;
  }
  if (!c.started && !replaying(c)) {
    // The first print only raises the text-start event, leaving the text pending, so that the
    // handler runs before any line is drawn.
    console_text_begin(engine, 0, 0);
    return true;
  }
  sjis_replace_all(p, "|", " ");
  // quote decides whether a later newline control is written as "N" or "n".
  if (sjis_find(p, kOpenQuote) != std::string::npos) c.quote = true;
  if (sjis_find(p, kCloseQuote) != std::string::npos) c.quote = false;
  if (env_int(engine, EnvKey::kNamePopup) != 0) {
    if (auto name = speaker_take_name(p)) {
      c.log_speaker = *name;
      std::vector<ScriptValue> values(1);
      values[0].type = kTypeString;
      values[0].s = string_from(engine, *name);
      event_send(engine, kEventSpeakerName, values);
      value_destroy(values[0]);
      // The name is sent as the speaker-name event and the rest of the text stays pending for the
      // next call.
      return true;
    }
    speaker_rewrite_brackets(c, p, c.replay == ReplayState::kFromPosition);
  }
  FontSettings& s = c.s;
  // Full page: with top 0, area_h 600 and size 24, a line may start at y up to 576, and y 577
  // clears. No 'w' record is made, so the history is unchanged.
  if (s.top + s.area_h - s.size < s.y) {
    log_flush(engine);
    s.x = s.left;
    s.y = s.top;
    s.indent = 0;
    raise(engine, kEventClear, {});
    show_script_position(engine);
    return true;
  }
  TextRender& render = text_render(engine);
  const BrokenLine line = break_line(p, s.x, s, break_rules(engine, c), [&](uint16_t code) {
    return glyph_advance(render, s, code, true);
  });
  s.indent = line.indent;
  // line.skipped bytes before the line are dropped along with the taken bytes.
  const std::string text = p.substr(line.skipped, line.taken);
  p.erase(0, line.skipped + line.taken);
  // An empty line is only a line break; the pen moves down without drawing.
  if (text.empty()) {
    log_flush(engine);
    pen_to_next_line(c);
    if (p.empty()) text_done(c);
    return true;
  }
  // first_line collects the page's text until the first break, capped at kPendingTextBytes.
  if (c.first_text && c.first_line.size() < kPendingTextBytes) {
    c.first_line = std::string(sjis_cut(c.first_line + text, kPendingTextBytes));
  }
  if (sjis_find(text, kOpenQuote) != std::string::npos || c.marked_open) {
    c.marked_open = false;
    auto& mark =
        c.marks[static_cast<size_t>(std::min<int32_t>(c.mark_current, kVoiceMarkCount - 1))];
    if (c.mark_current < static_cast<int32_t>(kVoiceMarkCount) && !mark.name.empty()) {
      mark.y = s.y;
      c.mark_started = c.mark_current++;
    }
  }
  const int32_t x = s.x;
  const int32_t y = s.y;
  int32_t width = line.width;
  if (Page* page = page_find(engine.graphics->pages, s.page)) {
    // The width comes from the drawing when the page exists, else from the line breaker.
    width = text_draw(engine, s, *page, text, line.justified, &line.advances);
  }
  c.log_line += text;
  // The mark is closed by a 」 in this line, or by a rewritten closing once the whole text is out.
  if (sjis_find(text, kCloseQuote) != std::string::npos || (c.marked_close && p.empty())) {
    voice_mark_end(c);
  }
  if (!p.empty()) {
    log_flush(engine);
    pen_to_next_line(c);
    c.first_text = false;
  } else {
    text_done(c);
    // The text ended within this line, so the pen stays on it, just after the drawn width.
    s.x += width;
  }
  raise(engine, kEventLineDrawn, {s.page, x, y, width, s.size, no_wait(c) ? 1 : 0});
  return true;
}

bool console_control(Engine& engine, std::string_view letter, std::span<const ScriptValue> values) {
  Console& c = console(engine);
  // Missing values read as 0.
  const auto value = [&](size_t i) { return i < values.size() ? as_int(values[i]) : 0; };
  // 'd' appends its value as text: an int with %d, a float with %f (1.5 becomes "1.500000"),
  // anything else as its text.
  if (letter == "d") {
    if (values.empty()) return false;
    const ScriptValue& v = values[0];
    if (v.type == kTypeInt) {
      console_text_append(engine, str_printf("%d", v.i));
    } else if (v.type == kTypeFloat) {
      console_text_append(engine, str_printf("%f", static_cast<double>(v.f)));
    } else {
      console_text_append(engine, sjis_c_text(as_text(v)));
    }
    return false;
  }
  std::string record;
  switch (letter.empty() ? '\0' : letter[0]) {
    case 'c':
      record = record_make('c', {value(0), value(1)});
      break;
    case 'f':
      // The font record takes values 0, 1, 2 and 4 as its numbers, and value 3 as the face.
      record = record_make(
          'f', {value(0), value(1), value(2), value(4)},
          values.size() > 3 ? sjis_cut(as_text(values[3]), kFaceBytes - 1) : std::string_view{});
      break;
    case 'g':
      record = record_make('g', {value(0), value(1), value(2), value(3), value(4), value(5)});
      break;
    case 'l':
    case 'o':
      record = record_make(letter[0], {value(0), value(1)});
      break;
    case 's':
    case 't':
      record = record_make(letter[0], {value(0)});
      break;
    case 'n':
      record = c.quote ? "N" : "n";
      break;
    default:
      // Other letters, such as "p", "w", "z" or "r", are used as the record itself.
      record = std::string(letter);
      break;
  }
  return record_apply(engine, record, true);
}

void console_text_begin(Engine& engine, int32_t page, int32_t value) {
  Console& c = console(engine);
  // Begin and end each raise their event only on a change of state, and neither does anything
  // during a replay.
  if (c.started || replaying(c)) return;
  c.started = true;
  raise(engine, kEventTextStart, {page, value});
}

void console_text_end(Engine& engine, int32_t page, int32_t value) {
  Console& c = console(engine);
  if (!c.started || replaying(c)) return;
  c.started = false;
  raise(engine, kEventTextEnd, {page, value});
}

void console_reset(Engine& engine) {
  Console& c = console(engine);
  pending(engine).clear();
  text_done(c);
  c.started = false;
  c.skip_newline = false;
  // The history's on/off counter is reset too, so unmatched offs do not outlive the reset.
  c.history.record_off = 0;
  c.replay = ReplayState::kNone;
  c.replay_nowait = false;
  voice_flags_reset(engine);
}

void console_log_flush(Engine& engine) { log_flush(engine); }

void console_open(Engine& engine) {
  Console& c = console(engine);
  const Screen& screen = engine.graphics->screen;
  // The settings cover the whole client area and draw on the front page.
  c.s = console_settings_default(screen.client_width, screen.client_height);
  c.s.page = screen.front;
  fontout_refresh_match(engine, c.s);
}

bool console_replay_step(Engine& engine, int32_t position, bool nowait) {
  Console& c = console(engine);
  ScriptThread& thread = *engine.interp.thread;
  CallFrame& f = thread.frame();
  const int32_t depth = thread.depth;
  // A 't' record's wait from an earlier step must pass before anything else happens.
  if (f.wait_until != 0) {
    if (!deadline_passed(frame_time(engine), f.wait_until)) return false;
    f.wait_until = 0;
  }
  // Pending text is printed one line per step before the walk goes on.
  if (!pending(engine).empty() && console_print(engine)) return false;
  // wait_aux holds the next position plus 1, so that 0 can mean "not started": a saved 0 is kept
  // as 1.
  int32_t pos = f.wait_aux - 1;
  if (f.wait_aux == 0) {
    c.replay = ReplayState::kFromPosition;
    c.replay_nowait = nowait;
    c.replay_first = true;
    c.page_wait_seen = false;
    voice_marks_clear(c);
    pos = position;
    // Position -1 means the newest page, found by history_prev_page in clear-only mode.
    if (position == -1) {
      c.replay = ReplayState::kNewestPage;
      c.history.page_wait_mode = false;
      pos = history_prev_page(c.history, -1);
    }
    c.replay_start = pos;
  }
  // A step ends where the page needs the caller: a text to print, a time to wait, or an event
  // whose handler now runs on top of the caller.
  const auto remember = [&](int32_t p) {
    f.wait_aux = p + 1;
    return false;
  };
  while (pos >= 0 && pos < kHistoryBytes) {
    const auto e = history_entry_at(c.history, pos);
    if (!e) break;
    const int32_t next = e->pos + e->length;
    if (!e->is_record()) {
      pending(engine) = std::string(sjis_cut(e->bytes, kPendingTextBytes));
      c.recorded_at = nullptr;
      // The first text of the replay clears the page before it is printed.
      if (c.replay_first) apply(engine, c, "w", false);
      c.replay_first = false;
      return remember(next);
    }
    const std::string_view r = e->record();
    bool waits = false;
    // A clear that is not the first entry marks the next page, so the walk stops there.
    if (r == "w" && pos != c.replay_start) break;
    // In page-wait mode, an "n" after a page wait ends the page. An "n" that comes before anything
    // has been shown only clears the page and is not itself applied.
    if (c.history.page_wait_mode && r == "n" && (c.replay_first || c.page_wait_seen)) {
      if (!c.replay_first) break;
      apply(engine, c, "w", false);
    } else if (r == "p") {
      c.page_wait_seen = true;
    } else if (!r.empty() && r[0] == 'c') {
      // Colours are not replayed: the console keeps its own.
    } else if (!r.empty() && r[0] == 'v') {
      // The voice's name goes to the next mark, which gets its position when its text is printed;
      // the voice is only played when waiting is allowed.
      if (c.mark_current < static_cast<int32_t>(kVoiceMarkCount)) {
        c.marks[static_cast<size_t>(c.mark_current)].name =
            std::string(sjis_cut(record_voice(r).name, kVoiceNameBytes));
      }
      if (!no_wait(c)) apply(engine, c, r, false);
    } else {
      waits = apply(engine, c, r, false);
      // The clear comes after the record, so a locate ('l') at the page start is undone by the
      // clear's pen reset, while a font change stays.
      if (c.replay_first && r != "w") apply(engine, c, "w", false);
    }
    pos = next;
    // A change of depth means an event handler's frame was pushed, so the step ends and lets it
    // run.
    if (waits || thread.depth != depth) return remember(pos);
  }
  // The last open mark gets its height from where the pen stopped.
  if (c.mark_current > 0) voice_mark_end(c);
  f.wait_aux = 0;
  c.nowait = false;
  c.replay_nowait = false;
  c.replay_first = false;
  c.replay = ReplayState::kNone;
  return true;
}

void history_copy(Engine& engine, std::span<uint8_t, 40000> out) {
  std::copy(console(engine).history.bytes.begin(), console(engine).history.bytes.end(),
            out.begin());
}

bool history_restore(Engine& engine, std::span<const uint8_t, 40000> bytes) {
  // The bytes are checked before anything is overwritten; a rejected image leaves the current
  // history as it was.
  if (!history_valid(bytes)) return false;
  History& h = console(engine).history;
  std::copy(bytes.begin(), bytes.end(), h.bytes.begin());
  // After the copy the history is trimmed back to a page wait.
  history_trim_to_page_wait(h);
  return true;
}

bool console_text_started(Engine& engine) { return console(engine).started; }

}  // namespace vostel
