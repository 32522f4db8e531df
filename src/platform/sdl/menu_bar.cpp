/*
 * Submits the engine's menu tree to ImGui for one frame and reports the command chosen and whether
 * a menu is still open. show_menu_bar gives each top-level entry an id scope from its place in the
 * bar, then hands it to the recursive show_items. show_items draws submenus, items and separators,
 * and records each drawn entry into spots when asked. Access keys act only in the focused menu
 * window.
 */
#include "platform/sdl/menu_bar.h"

#include <SDL.h>
#include <imgui.h>

#include <cmath>

namespace vostel {
namespace {

Rect last_item_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Unlike pixel_rect, this rounds the corner and the size each to the nearest point instead of
  // outward.
  return {static_cast<int32_t>(std::lround(min.x)), static_cast<int32_t>(std::lround(min.y)),
          static_cast<int32_t>(std::lround(max.x - min.x)),
          static_cast<int32_t>(std::lround(max.y - min.y))};
}

// ImGui tells items apart by their text; the command keeps two equal texts apart.
std::string item_id(const MenuItem& item, size_t index) {
  std::string shortcut;
  // For example, "開く(&O)" with command 5 at index 2 gives "開く(O)##5_2"; the shortcut is discarded.
  return menu_text(item.label, &shortcut) + "##" + std::to_string(item.command) + "_" +
         std::to_string(index);
}

void note(std::vector<MenuSpot>* spots, const MenuItem& item) {
  if (spots) spots->push_back({item.label, item.command, last_item_rect()});
}

// The letter or digit after a single "&", upper-cased; 0 when the label has none.
char access_key(const std::string& label) {
  // The scan stops at the tab, so an "&" in the shortcut text is never taken.
  for (size_t i = 0; i + 1 < label.size() && label[i] != '\t'; ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    const char c = label[i + 1];
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    // A single "&" before anything but a letter or digit ends the search with no key.
    return 0;
  }
  return 0;
}

// The item's access key pressed while its menu is the one in front, as on Windows.
bool access_key_pressed(const std::string& label) {
  const char key = access_key(label);
  if (key == 0 || !ImGui::IsWindowFocused()) return false;
  // Letters and 1 to 9 are consecutive scancodes in SDL; 0 is handled apart because SDL places it
  // after 9.
  const int scancode = key >= 'A'   ? SDL_SCANCODE_A + (key - 'A')
                       : key == '0' ? SDL_SCANCODE_0
                                    : SDL_SCANCODE_1 + (key - '1');
  return ImGui::IsKeyPressed(scancode, false);
}

bool any_enabled(const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.children.empty() ? (!item.label.empty() && item.enabled)
                              : any_enabled(item.children)) {
      return true;
    }
  }
  // This is true for an empty list, but a non-empty list reaches here only when nothing in it is
  // enabled. Separators never count.
  return items.empty();
}

void show_items(const std::vector<MenuItem>& items, std::optional<int32_t>& chosen,
                std::vector<MenuSpot>* spots) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    // An entry with neither a label nor children is a separator.
    if (item.label.empty() && item.children.empty()) {
      ImGui::Separator();
      continue;
    }
    const std::string id = item_id(item, i);
    if (!item.children.empty()) {
      // A submenu is greyed out when nothing beneath it, at any depth, is enabled. Its spot is
      // recorded before its children's, whether or not it opens.
      const bool open = ImGui::BeginMenu(id.c_str(), any_enabled(item.children));
      note(spots, item);
      if (open) {
        show_items(item.children, chosen, spots);
        ImGui::EndMenu();
      }
      continue;
    }
    std::string shortcut;
    menu_text(item.label, &shortcut);
    const bool clicked = ImGui::MenuItem(id.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                                         item.checked, item.enabled);
    note(spots, item);
    // If several items are picked in one frame, the last one wins because chosen is overwritten.
    if (clicked || (item.enabled && access_key_pressed(item.label))) chosen = item.command;
  }
}

}  // namespace

std::string menu_text(const std::string& label, std::string* shortcut) {
  std::string text;
  const size_t tab = label.find('\t');
  const std::string shown = label.substr(0, tab);
  // Only the text before the first tab is shown; a lone "&" at the end is dropped.
  if (shortcut) *shortcut = tab == std::string::npos ? std::string() : label.substr(tab + 1);
  for (size_t i = 0; i < shown.size(); ++i) {
    // "&&" is a real ampersand; a single one only marks the access key.
    if (shown[i] == '&') {
      if (i + 1 < shown.size() && shown[i + 1] == '&') {
        text += '&';
        ++i;
      }
      continue;
    }
    text += shown[i];
  }
  return text;
}

MenuBarFrame show_menu_bar(const std::vector<MenuItem>& bar, bool open_first,
                           std::vector<MenuSpot>* spots) {
  MenuBarFrame frame;
  if (spots) spots->clear();
  if (!ImGui::BeginMainMenuBar()) return frame;
  bool placed_right = false;
  for (size_t i = 0; i < bar.size(); ++i) {
    const MenuItem& item = bar[i];
    // The shift happens once, at the first right-flagged entry. The width sums the texts of all
    // remaining entries plus spacing on both sides, and the cursor only moves right.
    if (item.right && !placed_right) {
      // Everything from here on sits at the right end of the bar, as a right-justified popup does.
      float width = 0;
      const ImGuiStyle& style = ImGui::GetStyle();
      for (size_t j = i; j < bar.size(); ++j) {
        std::string shortcut;
        width += ImGui::CalcTextSize(menu_text(bar[j].label, &shortcut).c_str()).x +
                 style.ItemSpacing.x * 2;
      }
      const float x = ImGui::GetWindowContentRegionMax().x - width;
      if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
      placed_right = true;
    }
    // The entry is copied into a one-item list so that show_items draws it as a bar menu.
    const std::vector<MenuItem> one{item};
    std::optional<int32_t> chosen;
    // Each entry keeps its place in the bar for its id.
    ImGui::PushID(static_cast<int>(i));
    // The id matches the one show_items gives this entry, index 0 of its one-item list, inside the
    // same PushID scope.
    if (open_first && i == 0 && !item.children.empty()) ImGui::OpenPopup(item_id(item, 0).c_str());
    show_items(one, chosen, spots);
    ImGui::PopID();
    if (chosen) frame.command = chosen;
  }
  // This is read before EndMainMenuBar; any open popup counts.
  frame.menu_open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
  ImGui::EndMainMenuBar();
  return frame;
}

}  // namespace vostel
