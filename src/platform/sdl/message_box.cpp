#include "platform/sdl/message_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/imgui_widgets.h"

namespace vostel {
namespace {

// One ImGui window for every box whatever its caption: ImGui keeps each window it has seen for as
// long as the context lives.
constexpr char kPopupId[] = "###vostel-message-box";
constexpr float kIconSize = 32.0f;
// The width of a Windows message box button at 96 dots per inch, in font heights.
constexpr float kButtonWidth = 5.5f;

constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kBlack = IM_COL32(0x00, 0x00, 0x00, 0xFF);
constexpr ImU32 kErrorRed = IM_COL32(0xD8, 0x2C, 0x20, 0xFF);
constexpr ImU32 kWarningYellow = IM_COL32(0xF4, 0xC4, 0x18, 0xFF);
constexpr ImU32 kQuestionBlue = IM_COL32(0x1C, 0x5C, 0xC8, 0xFF);

struct Glyph {
  size_t at;  // byte offset in the text
  char32_t c;
};

// Well-formed UTF-8 is expected; a stray byte counts as one character of its own.
std::vector<Glyph> decode(std::string_view text) {
  std::vector<Glyph> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back({i, c});
    i += n;
  }
  return out;
}

bool is_space(char32_t c) { return c == ' ' || c == '\t'; }

// Scripts written without spaces between words, and the full-width forms set among them.
bool breaks_anywhere(char32_t c) {
  return (c >= 0x2460 && c <= 0x27BF) || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool in(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Never at the start of a line: closing punctuation, iteration marks, the long vowel mark and
// small kana.
bool no_line_start(char32_t c) {
  return in(c,
            U"、。，．・：；？！ー」』）】〕〉》］｝ゝゞヽヾ々〜…‥"
            U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ｡｣､ｰｧｨｩｪｫｬｭｮｯ"
            U")]},.!?:;");
}

// Never at the end of a line: opening brackets.
bool no_line_end(char32_t c) { return in(c, U"「『（【〔〈《［｛｢([{"); }

bool may_break(char32_t before, char32_t after) {
  if (no_line_end(before) || no_line_start(after)) return false;
  return is_space(before) || is_space(after) || breaks_anywhere(before) || breaks_anywhere(after);
}

void draw_icon(BoxKind kind, ImVec2 at) {
  ImDrawList* d = ImGui::GetWindowDrawList();
  const float s = kIconSize;
  const ImVec2 c(at.x + s / 2, at.y + s / 2);
  switch (kind) {
    case BoxKind::kPlain:
      break;
    case BoxKind::kError: {
      d->AddCircleFilled(c, s / 2, kErrorRed, 32);
      const float k = s * 0.18f;
      d->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), kWhite, 3.0f);
      d->AddLine(ImVec2(c.x + k, c.y - k), ImVec2(c.x - k, c.y + k), kWhite, 3.0f);
      break;
    }
    case BoxKind::kWarning:
      d->AddTriangleFilled(ImVec2(c.x, at.y + 1), ImVec2(at.x + s, at.y + s - 2),
                           ImVec2(at.x, at.y + s - 2), kWarningYellow);
      d->AddLine(ImVec2(c.x, at.y + s * 0.36f), ImVec2(c.x, at.y + s * 0.66f), kBlack, 3.0f);
      d->AddCircleFilled(ImVec2(c.x, at.y + s * 0.78f), 2.0f, kBlack);
      break;
    case BoxKind::kQuestion: {
      d->AddCircleFilled(c, s / 2, kQuestionBlue, 32);
      ImFont* font = ImGui::GetFont();
      const float size = s * 0.75f;
      const ImVec2 mark = font->CalcTextSizeA(size, FLT_MAX, 0, "?");
      d->AddText(font, size, ImVec2(c.x - mark.x / 2, c.y - mark.y / 2), kWhite, "?");
      break;
    }
  }
}

}  // namespace

std::vector<BoxChoice> box_choices(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return {{BoxAnswer::kOk, "OK"}};
    case BoxButtons::kOkCancel:
      return {{BoxAnswer::kOk, "OK"}, {BoxAnswer::kCancel, "Cancel"}};
    case BoxButtons::kYesNo:
      return {{BoxAnswer::kYes, "Yes"}, {BoxAnswer::kNo, "No"}};
    case BoxButtons::kRetryCancel:
      return {{BoxAnswer::kRetry, "Retry"}, {BoxAnswer::kCancel, "Cancel"}};
  }
  return {{BoxAnswer::kOk, "OK"}};
}

std::string wrap_box_text(std::string_view text, float width,
                          const std::function<float(char32_t)>& advance) {
  std::string out;
  size_t paragraph = 0;
  while (paragraph <= text.size()) {
    size_t end = text.find('\n', paragraph);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<Glyph> glyphs = decode(text.substr(paragraph, end - paragraph));
    // left[i]: the width of glyphs before i, so that any stretch is measured by a subtraction.
    std::vector<float> left(glyphs.size() + 1, 0.0f);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      left[i + 1] = left[i] + (glyphs[i].c == '\r' ? 0.0f : advance(glyphs[i].c));
    }
    auto emit = [&](size_t from, size_t to) {
      while (to > from && (is_space(glyphs[to - 1].c) || glyphs[to - 1].c == '\r')) --to;
      for (size_t i = from; i < to; ++i) {
        if (glyphs[i].c == '\r') continue;
        const size_t next = i + 1 < glyphs.size() ? glyphs[i + 1].at : end - paragraph;
        out.append(text.substr(paragraph + glyphs[i].at, next - glyphs[i].at));
      }
      out += '\n';
    };
    size_t start = 0;
    size_t cut = 0;  // the last place the line may break; not past `start`: none yet
    size_t i = 0;
    while (i < glyphs.size()) {
      if (i > start && may_break(glyphs[i - 1].c, glyphs[i].c)) cut = i;
      // Spaces may hang past the edge; they are dropped at the break.
      const bool over = i > start && !is_space(glyphs[i].c) && left[i + 1] - left[start] > width;
      if (!over) {
        ++i;
        continue;
      }
      emit(start, cut > start ? cut : i);
      start = cut > start ? cut : i;
      while (start < glyphs.size() && is_space(glyphs[start].c)) ++start;
      cut = 0;
      i = start;
    }
    emit(start, glyphs.size());
    paragraph = end + 1;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::optional<BoxAnswer> show_message_box(const BoxContent& content,
                                          std::optional<BoxAnswer> request, BoxLayout* layout) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string title = imgui_label(content.caption) + kPopupId;
  const BoxAnswer dismissed = content.choices.back().answer;

  if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // ImGui sizes a window to its contents but not to its title.
  const float title_width = ImGui::CalcTextSize(title.c_str(), nullptr, true).x +
                            style.FramePadding.x * 4 + ImGui::GetFontSize();
  const ImVec2 limit(std::max(1.0f, io.DisplaySize.x), std::max(1.0f, io.DisplaySize.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(title_width, limit.x), 0), limit);
  bool open = true;
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
  if (!ImGui::BeginPopupModal(title.c_str(), &open, flags)) {
    if (!open) return request ? request : dismissed;  // the close button of its title bar
    // Not drawn this frame (a minimised window), yet open: an answer must still close it.
    if (request && ImGui::IsPopupOpen(title.c_str())) ImGui::ClosePopupToLevel(0, true);
    return request;
  }

  const float icon = content.kind == BoxKind::kPlain ? 0.0f : kIconSize;
  const float gap = icon > 0 ? style.ItemSpacing.x * 2 : 0.0f;
  const float widest = std::max(ImGuiLayer::kFontSize * 12,
                                io.DisplaySize.x * 0.8f - icon - gap - style.WindowPadding.x * 2);
  const std::string text = wrap_in_current_font(content.text, widest);
  const float text_height = ImGui::CalcTextSize(text.c_str()).y;
  if (icon > 0) {
    draw_icon(content.kind, ImGui::GetCursorScreenPos());
    ImGui::Dummy(ImVec2(icon, icon));
    ImGui::SameLine(0, gap);
  }
  // A short message sits beside the middle of the icon, as Windows sets it.
  if (text_height < icon) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (icon - text_height) / 2);
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  if (layout) layout->text = last_item_rect();

  ImGui::Dummy(ImVec2(0, style.ItemSpacing.y));
  float button_width = ImGui::GetFontSize() * kButtonWidth;
  for (const BoxChoice& choice : content.choices) {
    button_width =
        std::max(button_width, ImGui::CalcTextSize(choice.label).x + style.FramePadding.x * 2);
  }
  const auto count = static_cast<float>(content.choices.size());
  const float row = count * button_width + (count - 1) * style.ItemSpacing.x;
  const float room = ImGui::GetContentRegionAvail().x;
  if (room > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - row) / 2);

  std::optional<BoxAnswer> answer = request;
  if (layout) layout->buttons.clear();
  for (size_t i = 0; i < content.choices.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    if (dialog_button(content.choices[i].label, ImVec2(button_width, 0), i == 0) && !answer) {
      answer = content.choices[i].answer;
    }
    if (layout) layout->buttons.push_back(last_item_rect());
  }
  if (layout) {
    // With the pixel that smoothing the border and the rounded corners spills outside.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    layout->box =
        pixel_rect(ImVec2(pos.x - 1, pos.y - 1), ImVec2(pos.x + size.x + 1, pos.y + size.y + 1));
  }
  if (answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return answer;
}

}  // namespace vostel
