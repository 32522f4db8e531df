// Hostile control records and message texts: records are read at fixed positions whatever their
// length, and a text of any bytes is broken into lines that stay inside it and always advance.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/console.h"
#include "text/control_record.h"
#include "text/line_break.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  int32_t sum = 0;
  for (int k = 0; k <= 7; ++k) sum += vostel::record_value(input, k);
  sum += static_cast<int32_t>(vostel::record_font_face(input).size());
  const vostel::VoiceRecord voice = vostel::record_voice(input);
  if (voice.digit < 0 || voice.digit > 9 || voice.name.size() > size) std::abort();

  if (size < 2) return 0;
  vostel::FontSettings s;
  s.left = 0;
  s.area_w = data[0];
  s.indent = data[1] % 40;
  s.proportional = (data[1] & 1) != 0;
  vostel::BreakRules rules;
  rules.start_forbidden = "\x81\x42\x81\x76";
  rules.end_forbidden = "\x81\x75";
  rules.type = data[1] >> 7;
  std::string text(input.substr(2));
  vostel::Console console;
  if (auto name = vostel::speaker_take_name(text)) sum += static_cast<int32_t>(name->size());
  vostel::speaker_rewrite_brackets(console, text, (data[1] & 2) != 0);
  // Every call takes something at the start of a line, so this ends after at most size lines.
  for (size_t lines = 0; !text.empty(); ++lines) {
    if (lines > size) std::abort();
    const vostel::BrokenLine line = vostel::break_line(
        text, s.left + s.indent, s, rules, [](uint16_t code) { return code > 0xFF ? 20 : 10; });
    if (line.skipped + line.taken > text.size()) std::abort();
    if (line.skipped + line.taken == 0) std::abort();
    text.erase(0, line.skipped + line.taken);
    s.indent = line.indent;
  }
  return sum & 0;
}
