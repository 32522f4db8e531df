// Pieces shared by everything the SDL back end draws with Dear ImGui in a box of its own: message
// boxes, forms and settings dialogs. Called between an ImGuiLayer's begin_frame and end_frame.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vostel {

// ImGui ends a displayed label at "##"; the text is given back so that it shows whole.
std::string imgui_label(std::string_view text);

// The smallest whole-pixel rectangle holding min ... max.
Rect pixel_rect(ImVec2 min, ImVec2 max);
// The last item's rectangle, in window points.
Rect last_item_rect();

// A push button; the default button (the one Return presses) is framed.
bool dialog_button(const char* label, ImVec2 size, bool is_default);

// A check box, framed so that the white box shows on a white or light grey ground.
bool framed_checkbox(const char* label, bool* checked);

// `text` broken into lines no wider than `width` in the current font (wrap_box_text's rules).
std::string wrap_in_current_font(std::string_view text, float width);

}  // namespace vostel
