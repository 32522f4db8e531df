// The message console's state: its font settings (which also hold the pen and the text area),
// the flags that tie a printed text to the history and to the scripts' events, the voice marks
// of the page on screen, and the history itself. The engine side (engine_console.h) prints with
// it; the text rewriting that printing does is here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_settings.h"
#include "text/history.h"

namespace vostel {

inline constexpr size_t kPendingTextBytes = 1023;
inline constexpr size_t kVoiceMarkCount = 20;
inline constexpr size_t kVoiceNameBytes = 259;

struct VoiceMark {
  int32_t y = 0;
  int32_t height = 0;  // 0: not known yet
  std::string name;
};

enum class ReplayState : int32_t { kNone = 0, kFromPosition = 1, kNewestPage = -1 };

struct Console {
  FontSettings s;
  const void* recorded_at = nullptr;  // the print instruction whose text is in the history
  int32_t saved_x = 0;
  int32_t saved_y = 0;
  bool quote = false;
  bool started = false;
  bool nowait = false;
  bool first_text = true;
  std::string first_line;
  bool skip_newline = false;
  ReplayState replay = ReplayState::kNone;
  bool page_wait_seen = false;
  bool replay_nowait = false;  // the whole replay skips time records and voices
  bool replay_first = false;   // the replay has not reached its first text yet
  int32_t replay_start = 0;
  // What the speaker-name rewriting found in the text being printed.
  bool marked_open = false;
  bool marked_close = false;
  bool round_brackets = false;
  // Voice marks of the page on screen.
  std::array<VoiceMark, kVoiceMarkCount> marks;
  int32_t mark_current = 0;
  int32_t mark_started = -1;  // the last mark that got its position
  History history;
  // The console line being written, for the text log, and the speaker it belongs to.
  std::string log_line;
  std::string log_speaker;
};

// The console settings a game starts with: the default font, the whole client area.
FontSettings console_settings_default(int32_t client_w, int32_t client_h);

// The voice marks are forgotten (a clear); a replay keeps the names its voice records gave them.
void voice_marks_clear(Console& c, bool keep_names = false);
// The last mark that got its position gets its height, down to the pen's next line, unless it
// has one.
void voice_mark_end(Console& c);

// A "「" after the start of the text splits off the speaker's name.
std::optional<std::string> speaker_take_name(std::string& text);
// The bracket rewriting after the name: doubled and mixed brackets become one, marking the
// opening and closing of a quote; `replay_dash` writes "－" for a doubled opening.
void speaker_rewrite_brackets(Console& c, std::string& text, bool replay_dash);

// The text log's line: "【name】" before the first line of a speaker's text.
std::string text_log_take_line(Console& c);

}  // namespace vostel
