/*
 * Draws a DialogDesc each frame as a single ImGui modal popup, placing its controls from dialog
 * units and writing user edits back into them. show is called once per frame and returns the id of
 * the closing button when the dialog ends, or nothing while it stays open. The ids of changed
 * controls are collected and passed to on_change only after the popup has ended. DialogView caches
 * one SDL texture per picture control, uploads a picture again when its bytes change, and frees
 * the textures with itself. A FormLayout, when given, receives the pixel rectangles of the dialog,
 * each control and each entry of an open list.
 */
#include "platform/sdl/dialog_view.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/form.h"
#include "platform/sdl/imgui_widgets.h"

namespace vostel {
namespace {

// One ImGui window for every dialog whatever its title: ImGui keeps each window it has seen.
constexpr char kPopupId[] = "###vostel-settings-dialog";
// The program has no icon of its own to show; a neutral square of an icon's size stands for it.
constexpr float kIconPoints = 32.0f;
constexpr ImU32 kIconFill = IM_COL32(0xC8, 0xC8, 0xC8, 0xFF);
constexpr ImU32 kIconEdge = IM_COL32(0x80, 0x80, 0x80, 0xFF);
constexpr ImU32 kLinkBlue = IM_COL32(0x00, 0x00, 0xFF, 0xFF);
// Fill and edge of the channel drawn beneath the slider, whose own frame is transparent.
constexpr ImU32 kChannel = IM_COL32(0xE0, 0xE0, 0xE0, 0xFF);
constexpr ImU32 kChannelEdge = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);
// Larger pictures than this are refused rather than made into textures.
constexpr int32_t kPictureLimit = 4096;
// ImGui's integer slider keeps its ends within half the type's range.
constexpr int32_t kSliderLimit = std::numeric_limits<int32_t>::max() / 2;
// Far beyond any screen, and still exact in a float and an int32_t once scaled.
constexpr int32_t kUnitLimit = 100000;
// Controls a little lower than ImGui's own, as a 9-point dialog's controls are.
constexpr float kFramePaddingY = 2.0f;

// Both coordinates go through dialog_points: clamped, scaled by 1.5 and rounded.
ImVec2 points(int32_t x, int32_t y) { return ImVec2(dialog_points(x), dialog_points(y)); }

struct TextExtent {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  // Default zeroes count as empty, which is what draw_text returns when it draws no line.
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

// `text` broken to `width` and drawn from `at` (screen points) a line under the other, each line
// centred in the width when asked; what it covers.
TextExtent draw_text(std::string_view text, ImVec2 at, float width, bool centred, ImU32 colour,
                     bool underline) {
  // The width is at least 1 point before wrapping, so a zero or negative rectangle still wraps.
  const std::string lines = wrap_in_current_font(text, std::max(1.0f, width));
  ImDrawList* d = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  // The font's ascent, scaled from its own size to the current size: the distance from a line's
  // top to its baseline, used for the underline.
  const float baseline = font->Ascent * size / font->FontSize;
  TextExtent extent;
  bool first = true;
  float y = at.y;
  size_t begin = 0;
  // The <= makes the last piece count even when the text ends in a newline or has none. For
  // "ab\ncd" the pieces are [0,2) and [3,5), and begin becomes 6 and stops the loop.
  while (begin <= lines.size()) {
    size_t end = lines.find('\n', begin);
    if (end == std::string::npos) end = lines.size();
    const char* b = lines.data() + begin;
    const char* e = lines.data() + end;
    const float w = ImGui::CalcTextSize(b, e).x;
    // Empty lines draw nothing and stay out of the extent, yet still move y down one line.
    if (w > 0) {
      const float x = std::round(centred ? at.x + (width - w) / 2 : at.x);
      d->AddText(font, size, ImVec2(x, y), colour, b, e);
      if (underline) {
        // One point below the floored baseline plus half a point, which puts the 1-point line on a
        // pixel row.
        const float line_y = std::floor(y + baseline) + 1.5f;
        d->AddLine(ImVec2(x, line_y), ImVec2(x + w, line_y), colour);
      }
      const ImVec2 lo(x, y);
      const ImVec2 hi(x + w, y + size);
      // The first drawn line sets the extent, and later lines widen it.
      extent.min = first ? lo : ImVec2(std::min(extent.min.x, lo.x), std::min(extent.min.y, lo.y));
      extent.max = first ? hi : ImVec2(std::max(extent.max.x, hi.x), std::max(extent.max.y, hi.y));
      first = false;
    }
    y += size;
    begin = end + 1;
  }
  return extent;
}

// True when pressing id ends the dialog; any other button counts as a change.
bool closes(const DialogDesc& dialog, int32_t id) {
  return std::find(dialog.closing_ids.begin(), dialog.closing_ids.end(), id) !=
         dialog.closing_ids.end();
}

}  // namespace

// Ten units make 15 points, and 7 units make 10.5, which rounds to 11; the clamp keeps the product
// exact in a float.
float dialog_points(int32_t units) {
  return std::round(static_cast<float>(std::clamp(units, -kUnitLimit, kUnitLimit)) *
                    kDialogUnitPixels);
}

Rect push_inside(Rect box, int32_t area_w, int32_t area_h) {
  // Moves the box back so its far edge meets the area's edge, but never below 0, so a box larger
  // than the area starts at 0 and overhangs. The sum is 64-bit so it cannot overflow: at 90 with
  // size 20 in an area of 100 becomes 80.
  auto along = [](int32_t at, int32_t size, int32_t area) {
    if (int64_t{at} + size > area) at = area - size;
    return std::max(at, 0);
  };
  box.x = along(box.x, box.w, area_w);
  box.y = along(box.y, box.h, area_h);
  return box;
}

Rect place_dialog(int32_t width, int32_t height, int32_t area_w, int32_t area_h) {
  // Centred in 64 bits; a dialog 300 wide in an area 200 wide starts at -50, which push_inside
  // moves to 0.
  const Rect centred{static_cast<int32_t>((int64_t{area_w} - width) / 2),
                     static_cast<int32_t>((int64_t{area_h} - height) / 2), width, height};
  return push_inside(centred, area_w, area_h);
}

DialogView::~DialogView() {
  for (Picture& p : pictures_) SDL_DestroyTexture(p.texture);
}

// Cache entries are keyed by the control's index. A picture that is refused (a size of 0, a side
// over 4096, or too few bytes) gets no texture and no cache entry.
SDL_Texture* DialogView::texture_for(size_t index, const DialogControl& c) {
  auto found = std::find_if(pictures_.begin(), pictures_.end(),
                            [&](const Picture& p) { return p.control == index; });
  const int32_t w = c.picture_width;
  const int32_t h = c.picture_height;
  const bool usable = w > 0 && h > 0 && w <= kPictureLimit && h <= kPictureLimit &&
                      c.picture.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  if (!usable) return nullptr;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  if (found == pictures_.end()) {
    Picture fresh;
    fresh.control = index;
    found = pictures_.insert(pictures_.end(), std::move(fresh));
  }
  Picture& p = *found;
  // An SDL texture keeps the size it was made with, so a new size needs a new texture.
  if (p.texture && (p.width != w || p.height != h)) {
    SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
  }
  if (!p.texture) {
    p.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!p.texture) return nullptr;
    p.width = w;
    p.height = h;
    // A new texture starts empty; clearing the copy forces the upload below.
    p.bgr.clear();
  }
  // The caller may paint the picture anew whenever it is told of a change.
  if (p.bgr.size() != bytes || std::memcmp(p.bgr.data(), c.picture.data(), bytes) != 0) {
    // Keeping a copy of the uploaded bytes lets an unchanged picture skip the upload; the rows are
    // packed, so the pitch is w * 3.
    p.bgr.assign(c.picture.begin(), c.picture.begin() + static_cast<ptrdiff_t>(bytes));
    SDL_UpdateTexture(p.texture, nullptr, p.bgr.data(), w * 3);
  }
  return p.texture;
}

std::optional<int32_t> DialogView::show(DialogDesc& dialog, ImFont* font,
                                        std::optional<ModalKey> key, FormLayout* layout) {
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<int32_t> answer;
  std::vector<int32_t> changed;
  // Only the first closing button pressed in a frame sets the answer; every other button is
  // recorded as a change.
  auto press = [&](int32_t id) {
    if (!closes(dialog, id)) {
      changed.push_back(id);
    } else if (!answer) {
      answer = id;
    }
  };

  if (font) ImGui::PushFont(font);
  // ImGui forms the id from the part after ###, so the title shown can change while the window
  // stays the same.
  const std::string title = imgui_label(dialog.title) + kPopupId;
  // Opened on the first call and on any frame where it is not open.
  if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
  const ImVec2 client = points(std::max(dialog.width, 0), std::max(dialog.height, 0));
  const auto outer_w = static_cast<int32_t>(client.x);
  // The outer height adds one frame height for the title bar; 200 by 100 units give 300 points
  // wide and 150 points plus the bar high.
  const auto outer_h = static_cast<int32_t>(client.y + ImGui::GetFrameHeight());
  const Rect place = place_dialog(outer_w, outer_h, static_cast<int32_t>(io.DisplaySize.x),
                                  static_cast<int32_t>(io.DisplaySize.y));
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(place.x), static_cast<float>(place.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(outer_w), static_cast<float>(outer_h)));
  // ImVec4 takes red first, so the BGR array is read backwards.
  const ImVec4 face(kFormFaceBgr[2] / 255.0f, kFormFaceBgr[1] / 255.0f, kFormFaceBgr[0] / 255.0f,
                    1);
  ImGui::PushStyleColor(ImGuiCol_PopupBg, face);
  // Pushed before BeginPopupModal, so the popup has no padding and controls count from its client
  // corner.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  bool open = true;
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  const bool visible = ImGui::BeginPopupModal(title.c_str(), &open, flags);
  // The lists that drop down from the dialog keep ImGui's padding.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (!visible) {
    if (font) ImGui::PopFont();
    // open turns false when the title bar's close button was pressed.
    if (!open) return kDialogCancel;  // the close button of its title bar
    // Not drawn this frame (a minimised window), yet open: a key must still answer it.
    if (key == ModalKey::kDismiss) answer = kDialogCancel;
    if (key == ModalKey::kDefault && dialog.default_id != 0 && closes(dialog, dialog.default_id)) {
      answer = dialog.default_id;
    }
    // ClosePopupToLevel works outside the popup's Begin/End, where CloseCurrentPopup cannot be
    // used.
    if (answer && ImGui::IsPopupOpen(title.c_str())) ImGui::ClosePopupToLevel(0, true);
    return answer;
  }

  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(ImGui::GetStyle().FramePadding.x, kFramePaddingY));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  // Measured after the lower padding, so this is the height of a one-line control here.
  const float frame = ImGui::GetFrameHeight();
  // origin is window-local; the draw list needs screen coordinates, so at_screen adds the window
  // position.
  const ImVec2 origin = ImGui::GetCursorStartPos();
  const ImVec2 screen = ImGui::GetWindowPos();
  bool key_taken = false;
  if (layout) {
    // Rebuilt each frame so that entry i matches control i.
    layout->controls.clear();
    layout->choices.clear();
  }
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    DialogControl& c = dialog.controls[i];
    // The index as ImGui id keeps controls with equal hidden labels such as "##slider" apart.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 at(origin.x + dialog_points(c.rect.x), origin.y + dialog_points(c.rect.y));
    const ImVec2 size = points(std::max(c.rect.w, 0), std::max(c.rect.h, 0));
    // One-line controls sit in the middle of a taller rectangle, as Windows draws them.
    const ImVec2 middle(at.x, at.y + std::max(0.0f, std::round((size.y - frame) / 2)));
    const ImVec2 at_screen(screen.x + at.x, screen.y + at.y);
    const std::string label = imgui_label(c.label);
    std::optional<Rect> drawn;
    switch (c.kind) {
      case DialogControl::Kind::kLabel:
        draw_text(c.label, at_screen, size.x, c.centred, ImGui::GetColorU32(ImGuiCol_Text), false);
        ImGui::SetCursorPos(at);
        ImGui::Dummy(size);
        break;
      case DialogControl::Kind::kLink: {
        const TextExtent text = draw_text(c.label, at_screen, size.x, true, kLinkBlue, true);
        // A link that draws nothing still gets an item, so the layout keeps one entry per control.
        if (text.empty()) {
          ImGui::SetCursorPos(at);
          ImGui::Dummy(size);
          break;
        }
        // Only the drawn text can be clicked, not the whole rectangle.
        ImGui::SetCursorScreenPos(text.min);
        if (ImGui::InvisibleButton("##link",
                                   ImVec2(text.max.x - text.min.x, text.max.y - text.min.y))) {
          changed.push_back(c.id);
        }
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        break;
      }
      case DialogControl::Kind::kSlider: {
        const int32_t lo = std::clamp(c.min, -kSliderLimit, kSliderLimit);
        // hi is at least lo, so min 10 with max 5 becomes the single position 10.
        const int32_t hi = std::clamp(c.max, lo, kSliderLimit);
        int value = c.value;
        ImGui::SetCursorPos(middle);
        ImGui::SetNextItemWidth(size.x);
        // A track bar: a thin sunken channel across, the thumb on it, no number.
        const ImVec2 from(screen.x + middle.x, screen.y + middle.y + std::floor(frame / 2) - 2);
        ImGui::GetWindowDrawList()->AddRectFilled(from, ImVec2(from.x + size.x, from.y + 4),
                                                  kChannel);
        ImGui::GetWindowDrawList()->AddRect(from, ImVec2(from.x + size.x, from.y + 4),
                                            kChannelEdge);
        const ImVec4 clear(0, 0, 0, 0);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
        ImGui::PushStyleColor(ImGuiCol_Border, clear);
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, frame * 0.6f);
        // The empty format hides the number, and NoInput turns off typing a value; a drag that
        // ends on the same value is no change.
        if (ImGui::SliderInt("##slider", &value, lo, hi, "", ImGuiSliderFlags_NoInput) &&
            value != c.value) {
          c.value = value;
          changed.push_back(c.id);
        }
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(4);
        break;
      }
      case DialogControl::Kind::kChoice: {
        const auto count = static_cast<int32_t>(c.choices.size());
        // A value outside the list shows an empty box.
        const bool chosen = c.value >= 0 && c.value < count;
        const std::string preview =
            chosen ? imgui_label(c.choices[static_cast<size_t>(c.value)]) : std::string();
        ImGui::SetCursorPos(at);
        ImGui::SetNextItemWidth(size.x);
        // The template's height is that of the list dropped down; the box itself is one line.
        drawn = pixel_rect(at_screen, ImVec2(at_screen.x + size.x, at_screen.y + frame));
        if (ImGui::BeginCombo("##list", preview.c_str())) {
          // A key pressed while the list is open only closes the list; key_taken stops the same
          // key from answering the dialog.
          if (key) {
            key_taken = true;
            ImGui::CloseCurrentPopup();
          }
          for (int32_t k = 0; k < count; ++k) {
            ImGui::PushID(k);
            const std::string entry = imgui_label(c.choices[static_cast<size_t>(k)]);
            // Choosing the entry that is already selected is no change.
            if (ImGui::Selectable(entry.c_str(), k == c.value) && k != c.value) {
              c.value = k;
              changed.push_back(c.id);
            }
            if (k == c.value) ImGui::SetItemDefaultFocus();
            // One rectangle per entry, appended in order for each open list.
            if (layout) layout->choices.push_back(last_item_rect());
            ImGui::PopID();
          }
          ImGui::EndCombo();
        }
        break;
      }
      case DialogControl::Kind::kCheck: {
        bool ticked = c.value != 0;
        ImGui::SetCursorPos(middle);
        if (framed_checkbox(label.c_str(), &ticked)) {
          // The value is stored as 0 or 1 whatever it held before.
          c.value = ticked ? 1 : 0;
          changed.push_back(c.id);
        }
        break;
      }
      case DialogControl::Kind::kEdit:
        ImGui::SetCursorPos(middle);
        ImGui::SetNextItemWidth(size.x);
        // InputText returns true on each edit, so every keystroke is reported as a change.
        if (ImGui::InputText("##edit", &c.text)) changed.push_back(c.id);
        break;
      case DialogControl::Kind::kButton:
        ImGui::SetCursorPos(at);
        // The default button is drawn marked as the default.
        if (dialog_button(label.c_str(), size, c.id == dialog.default_id)) press(c.id);
        break;
      case DialogControl::Kind::kPicture: {
        ImGui::SetCursorPos(at);
        if (SDL_Texture* texture = texture_for(i, c)) {
          // Drawn at the picture's own pixel size, not the control's rectangle.
          ImGui::Image(texture, ImVec2(static_cast<float>(c.picture_width),
                                       static_cast<float>(c.picture_height)));
        } else {
          // A zero-size item keeps one layout entry for a picture that cannot be shown.
          ImGui::Dummy(ImVec2(0, 0));
        }
        break;
      }
      case DialogControl::Kind::kIcon: {
        const ImVec2 end(at_screen.x + kIconPoints, at_screen.y + kIconPoints);
        ImDrawList* d = ImGui::GetWindowDrawList();
        d->AddRectFilled(at_screen, end, kIconFill, 2.0f);
        d->AddRect(at_screen, end, kIconEdge, 2.0f);
        ImGui::SetCursorPos(at);
        ImGui::Dummy(ImVec2(kIconPoints, kIconPoints));
        break;
      }
    }
    // drawn replaces the last item for lists, whose last item could be an entry of the open list.
    if (layout) layout->controls.push_back(drawn ? *drawn : last_item_rect());
    ImGui::PopID();
  }
  ImGui::PopStyleVar(2);

  // A key answers only after all controls are drawn, when no button has answered and no open list
  // took it. Return presses the default button through press, so a default button that does not
  // close the dialog becomes a change.
  if (key && !key_taken && !answer) {
    if (*key == ModalKey::kDismiss) {
      answer = kDialogCancel;
    } else if (dialog.default_id != 0) {
      press(dialog.default_id);
    }
  }
  if (layout) {
    layout->dialog = pixel_rect(
        screen, ImVec2(screen.x + ImGui::GetWindowWidth(), screen.y + ImGui::GetWindowHeight()));
  }
  // Must happen between BeginPopupModal and EndPopup.
  if (answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (font) ImGui::PopFont();
  // The controls are told after the frame is whole, so that whatever the caller does to the
  // dialog's controls meets no control half drawn.
  if (dialog.on_change) {
    // Ids arrive in the order the controls were drawn in this frame.
    for (const int32_t id : changed) dialog.on_change(dialog, id);
  }
  return answer;
}

}  // namespace vostel
