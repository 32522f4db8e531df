/*
 * Draws a FormDesc with ImGui, either as a borderless layer over the whole game window or as a
 * centred modal popup, and turns button clicks, check box clicks and the modal key into an answer.
 * show_form resolves the key first through keyed, then lets controls place each control at its
 * form position converted by form_pixels; a key's answer wins over a click in the same frame.
 * Given a layout, both fill it with each control's rect and the dialog's rect. The popup opens on
 * the first frame it is shown and is closed again as soon as an answer exists.
 */
#include "platform/sdl/form_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "platform/sdl/imgui_widgets.h"

namespace vostel {
namespace {

// One ImGui window each, whatever the titles: ImGui keeps every window it has seen.
constexpr char kWindowId[] = "###vostel-form-window";
constexpr char kPopupId[] = "###vostel-form-popup";

// Positions and sizes alike go through form_pixels.
ImVec2 pixels(int32_t x, int32_t y) {
  return ImVec2(static_cast<float>(form_pixels(x)), static_cast<float>(form_pixels(y)));
}

// The controls, placed from `origin` (the client area's top-left corner in window coordinates).
std::optional<int32_t> controls(FormDesc& form, ImVec2 origin, bool active, FormLayout* layout) {
  std::optional<int32_t> pressed;
  // Rebuilt every frame, one rect per control in the form's order.
  if (layout) layout->controls.clear();
  for (FormControl& c : form.controls) {
    // The control id keeps controls with equal labels apart in ImGui.
    ImGui::PushID(c.id);
    const ImVec2 at = pixels(c.rect.x, c.rect.y);
    const ImVec2 size = pixels(c.rect.w, c.rect.h);
    // Cursor positions are window-relative; origin puts them below the popup's title bar.
    ImGui::SetCursorPos(ImVec2(origin.x + at.x, origin.y + at.y));
    const std::string label = imgui_label(c.label);
    switch (c.kind) {
      case FormControl::Kind::kButton:
        // An inactive form still draws its buttons, but a click answers nothing.
        if (dialog_button(label.c_str(), size, c.id == form.default_id) && active) pressed = c.id;
        break;
      case FormControl::Kind::kText:
        // Text wraps at the control's right edge, in window coordinates.
        ImGui::PushTextWrapPos(origin.x + at.x + size.x);
        ImGui::TextUnformatted(label.c_str(), label.c_str() + label.size());
        ImGui::PopTextWrapPos();
        break;
      case FormControl::Kind::kCheck: {
        // A local copy, so an inactive form's check box keeps its value.
        bool checked = c.checked;
        if (framed_checkbox(label.c_str(), &checked) && active) c.checked = checked;
        break;
      }
    }
    // Pushed after each control, so layout->controls[i] matches form.controls[i].
    if (layout) layout->controls.push_back(last_item_rect());
    ImGui::PopID();
  }
  return pressed;
}

std::optional<int32_t> keyed(const FormDesc& form, std::optional<ModalKey> key) {
  if (!key) return std::nullopt;
  // Dismiss always answers cancel_id; the default key answers default_id unless that is 0, which
  // means no default.
  if (*key == ModalKey::kDismiss) return form.cancel_id;
  if (form.default_id != 0) return form.default_id;
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> show_form(FormDesc& form, FormPlacement placement, bool active,
                                 std::optional<ModalKey> key, FormLayout* layout) {
  const ImGuiIO& io = ImGui::GetIO();
  // The key is read before drawing; an inactive form answers nothing.
  std::optional<int32_t> answer = active ? keyed(form, key) : std::nullopt;
  // No padding, so the client area starts at the window's corner and control places need no
  // offset.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (placement == FormPlacement::kWindow) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin(kWindowId, nullptr, flags);
    const std::optional<int32_t> pressed = controls(form, ImVec2(0, 0), active, layout);
    if (!answer) answer = pressed;
    if (layout) layout->dialog = {0, 0, form_pixels(form.width), form_pixels(form.height)};
    ImGui::End();
    ImGui::PopStyleVar();
    return answer;
  }

  const std::string title = imgui_label(form.title) + kPopupId;
  // Opened only while not open yet; opening it again every frame is not needed.
  if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
  const ImVec2 client = pixels(form.width, form.height);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // The window is the client area plus the title bar's height.
  ImGui::SetNextWindowSize(ImVec2(client.x, client.y + ImGui::GetFrameHeight()));
  bool open = true;
  // The face colour of a dialog, as the window form's ground shows it.
  const ImVec4 face(kFormFaceBgr[2] / 255.0f, kFormFaceBgr[1] / 255.0f, kFormFaceBgr[0] / 255.0f,
                    1);
  ImGui::PushStyleColor(ImGuiCol_PopupBg, face);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoScrollbar;
  // Passing &open gives the title bar a close button, which sets open to false.
  const bool shown_now = ImGui::BeginPopupModal(title.c_str(), &open, flags);
  ImGui::PopStyleColor();
  if (!shown_now) {
    ImGui::PopStyleVar();
    // When the popup is not drawn, the close button answers cancel, and a key's answer still
    // closes a popup left open.
    if (!open && active) return form.cancel_id;  // the close button of its title bar
    if (answer && ImGui::IsPopupOpen(title.c_str())) ImGui::ClosePopupToLevel(0, true);
    return answer;
  }
  const std::optional<int32_t> pressed = controls(form, ImGui::GetCursorStartPos(), active, layout);
  if (!answer) answer = pressed;
  if (layout) {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    layout->dialog = {static_cast<int32_t>(pos.x), static_cast<int32_t>(pos.y),
                      static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)};
  }
  // Closing on any answer lets the next show_form open a fresh popup.
  if (answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  ImGui::PopStyleVar();
  return answer;
}

}  // namespace vostel
