// Japanese line breaking for the message console: a line is cut where the next character no
// longer fits, then the line-start and line-end rules move characters to the next line, and a
// proportional line that is not the last is spread over the whole width. A quote's continuation
// lines are indented behind its opening bracket.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "text/font_settings.h"

namespace vostel {

// The default lists of characters that may not start or end a line (UTF-8; games keep them in
// Shift-JIS in their environment).
inline constexpr const char* kDefaultLineStartForbidden =
    "ー、。，．」』）？！ぁぃぅぇぉっゃゅょゎァィゥェォャュョヮヵヶ゛゜ゝゞヽヾ〟・…：；‐】〕］｝〉"
    "》";
inline constexpr const char* kDefaultLineEndForbidden = "「『（【‘“〔［｛〈《";

struct BreakRules {
  std::string_view start_forbidden;  // Shift-JIS character lists
  std::string_view end_forbidden;
  int32_t type = 0;  // 0: move the last character; else keep the last cell for punctuation
  bool space_indent = true;
  int32_t indent_offset = 1;
  bool round_brackets = false;  // "（" and "）" indent like "「" and "」"
};

struct BrokenLine {
  size_t skipped = 0;                // leading full-width spaces dropped before the line
  size_t taken = 0;                  // bytes on the line, after the skipped ones
  std::vector<int32_t> advances;     // one per character on the line, justified when spread
  int32_t width = 0;                 // the sum of the advances before spreading
  int32_t indent = 0;                // the indent after the line
  std::optional<int32_t> justified;  // the width a spread line is drawn to
};

// Breaks one line off `text` for a pen at `pen_x` with the console settings `s` (area, indent,
// width, proportional). `advance` measures one character code as line breaking does.
BrokenLine break_line(std::string_view text, int32_t pen_x, const FontSettings& s,
                      const BreakRules& rules, const std::function<int32_t(uint16_t)>& advance);

}  // namespace vostel
