// The engine's message boxes drawn inside the game window with Dear ImGui: the buttons of each
// set, and one frame of the box. The loop that waits for the answer belongs to SdlPlatform.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vostel {

struct BoxChoice {
  BoxAnswer answer;
  const char* label;
};

// The buttons in Windows order. The first is the default (Return); the last is what Escape, the
// close button and closing the window answer.
std::vector<BoxChoice> box_choices(BoxButtons buttons);

// Breaks UTF-8 `text` into lines no wider than `width` as Windows lays out a box's message:
// Japanese may break between any two characters except before closing punctuation and small kana
// or after opening brackets; other text breaks at spaces; a word longer than a line is cut.
// `advance` gives the width of a character. Lines end in '\n'; carriage returns are dropped.
std::string wrap_box_text(std::string_view text, float width,
                          const std::function<float(char32_t)>& advance);

// Where the parts of the box were drawn, in window points.
struct BoxLayout {
  Rect box;
  Rect text;
  std::vector<Rect> buttons;
};

struct BoxContent {
  BoxKind kind = BoxKind::kPlain;
  std::span<const BoxChoice> choices;
  std::string caption;
  std::string text;
};

// Submits the box for one ImGui frame. Returns the answer once a button is clicked, or `request`
// (a key or the window's close button already answered); the box is closed then. `layout` is
// filled while the box is visible.
std::optional<BoxAnswer> show_message_box(const BoxContent& content,
                                          std::optional<BoxAnswer> request, BoxLayout* layout);

}  // namespace vostel
