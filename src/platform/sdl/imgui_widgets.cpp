/*
 * Helpers for ImGui boxes: labels that show "##" whole, item rectangles rounded out to whole
 * pixels, a framed button and check box, and text wrapping measured in the font in use. Each style
 * push is popped right after its widget.
 */
#include "platform/sdl/imgui_widgets.h"

#include <cmath>

#include "platform/sdl/message_box.h"

namespace vostel {

std::string imgui_label(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Each "##" gets a space inside it, so "a##b" shows as "a# #b" and ImGui finds no marker.
    if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '#') out += ' ';
  }
  return out;
}

// For example, min (1.5, 2.2) and max (10.1, 5) give {1, 2, 10, 3}.
Rect pixel_rect(ImVec2 min, ImVec2 max) {
  const auto x0 = static_cast<int32_t>(std::floor(min.x));
  const auto y0 = static_cast<int32_t>(std::floor(min.y));
  const auto x1 = static_cast<int32_t>(std::ceil(max.x));
  const auto y1 = static_cast<int32_t>(std::ceil(max.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect last_item_rect() { return pixel_rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

bool dialog_button(const char* label, ImVec2 size, bool is_default) {
  if (is_default) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.5f);
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  }
  const bool pressed = ImGui::Button(label, size);
  if (is_default) {
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
  }
  return pressed;
}

bool framed_checkbox(const char* label, bool* checked) {
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  const bool changed = ImGui::Checkbox(label, checked);
  ImGui::PopStyleVar();
  return changed;
}

std::string wrap_in_current_font(std::string_view text, float width) {
  ImFont* font = ImGui::GetFont();
  // For example, this is 1.5 for a 16-pixel font drawn at 24; characters above 0xFFFF take the
  // fallback advance.
  const float scale = ImGui::GetFontSize() / font->FontSize;
  return wrap_box_text(text, width, [&](char32_t c) {
    return (c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX) *
           scale;
  });
}

}  // namespace vostel
