/*
 * Helpers on the console's state that printing uses: the starting settings sized to the client
 * area, the voice marks of the page, and the rewriting of a text's speaker prefix and brackets.
 * Bracket pairs are built by joining two of the constants below, and each replacement reports a
 * count. A non-zero count sets the marked_open, marked_close and round_brackets flags, which the
 * printing side reads later.
 */
#include "text/console.h"

#include "common/sjis.h"

namespace vostel {
namespace {

constexpr std::string_view kOpenQuote = "\x81\x75";    // 「
constexpr std::string_view kCloseQuote = "\x81\x76";   // 」
constexpr std::string_view kOpenRound = "\x81\x69";    // （
constexpr std::string_view kCloseRound = "\x81\x6A";   // ）
constexpr std::string_view kOpenDouble = "\x81\x77";   // 『
constexpr std::string_view kCloseDouble = "\x81\x78";  // 』
constexpr std::string_view kDash = "\x81\x7C";         // －

// Joins two bracket characters into one search pattern, for example kOpenQuote then kOpenRound for
// the mixed opening pair.
std::string cat(std::string_view a, std::string_view b) {
  std::string s(a);
  s.append(b);
  return s;
}

}  // namespace

FontSettings console_settings_default(int32_t client_w, int32_t client_h) {
  FontSettings s = font_settings_default();
  s.area_w = client_w;
  s.area_h = client_h;
  return s;
}

void voice_marks_clear(Console& c, bool keep_names) {
  for (VoiceMark& m : c.marks) {
    // With keep_names false every name is emptied too; mark_current 0 and mark_started -1 together
    // mean that no mark has a position.
    m.y = m.height = 0;
    if (!keep_names) m.name.clear();
  }
  c.mark_current = 0;
  c.mark_started = -1;
}

void voice_mark_end(Console& c) {
  if (c.mark_started < 0) return;
  VoiceMark& mark = c.marks[static_cast<size_t>(c.mark_started)];
  // Height runs from the mark's y down to the pen's next line: a mark at y 100 with the pen at y
  // 148 and pitch 24 gets 148 + 24 - 100 = 72.
  if (mark.height == 0) mark.height = c.s.y + c.s.pitch - mark.y;
}

std::optional<std::string> speaker_take_name(std::string& text) {
  const size_t at = sjis_find(text, kOpenQuote);
  // At 0 the text starts with 「 and there is no name; for "name「…」" the bytes "name" are returned
  // and text keeps "「…」".
  if (at == std::string::npos || at == 0) return std::nullopt;
  std::string name = text.substr(0, at);
  text.erase(0, at);
  return name;
}

void speaker_rewrite_brackets(Console& c, std::string& text, bool replay_dash) {
  // Both replacements of each pair are summed, so either mixed form sets the flag; the mixed pair
  // is reduced to its inner bracket.
  if (sjis_replace_all(text, cat(kOpenQuote, kOpenRound), kOpenRound) +
          sjis_replace_all(text, cat(kOpenQuote, kOpenDouble), kOpenDouble) >
      0) {
    c.marked_open = c.round_brackets = true;
  }
  if (sjis_replace_all(text, cat(kCloseRound, kCloseQuote), kCloseRound) +
          sjis_replace_all(text, cat(kCloseDouble, kCloseQuote), kCloseDouble) >
      0) {
    c.marked_close = c.round_brackets = true;
  }
  if (sjis_replace_all(text, cat(kOpenQuote, kOpenQuote), replay_dash ? kDash : "") > 0) {
    c.marked_open = true;
  }
  if (sjis_replace_all(text, cat(kCloseQuote, kCloseQuote), "") > 0) c.marked_close = true;
}

std::string text_log_take_line(Console& c) {
  std::string line;
  if (!c.log_speaker.empty()) {
    // The speaker is cleared once it is used, so only the first log line after a name carries the
    // prefix.
    line = "\x81\x79" + c.log_speaker + "\x81\x7A";  // 【name】
    c.log_speaker.clear();
  }
  line += c.log_line;
  c.log_line.clear();
  return line;
}

}  // namespace vostel
