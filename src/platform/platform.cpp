/*
 * Turns the message-box enums into lowercase names, finds dialog controls and menu items by id,
 * and ends the process through the platform with a hard fallback.
 */
#include "platform/platform.h"

#include <cstdlib>

namespace vostel {

const char* box_kind_name(BoxKind kind) {
  switch (kind) {
    case BoxKind::kPlain:
      return "plain";
    case BoxKind::kWarning:
      return "warning";
    case BoxKind::kError:
      return "error";
    case BoxKind::kQuestion:
      return "question";
  }
  // Reached only for a value that is none of the enumerators.
  return "plain";
}

const char* box_buttons_name(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return "ok";
    case BoxButtons::kOkCancel:
      return "ok_cancel";
    case BoxButtons::kYesNo:
      return "yes_no";
    case BoxButtons::kRetryCancel:
      return "retry_cancel";
  }
  return "ok";
}

const char* box_answer_name(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::kOk:
      return "ok";
    case BoxAnswer::kCancel:
      return "cancel";
    case BoxAnswer::kYes:
      return "yes";
    case BoxAnswer::kNo:
      return "no";
    case BoxAnswer::kRetry:
      return "retry";
  }
  return "ok";
}

DialogControl* DialogDesc::find(int32_t id) {
  for (DialogControl& c : controls) {
    // Id 0 never matches, so the unnamed labels that share it are never returned.
    if (c.id == id && id != 0) return &c;
  }
  return nullptr;
}

const DialogControl* DialogDesc::find(int32_t id) const {
  return const_cast<DialogDesc*>(this)->find(id);
}

MenuItem* find_menu_item(std::vector<MenuItem>& items, int32_t command) {
  for (MenuItem& item : items) {
    if (!item.children.empty()) {
      // A submenu is searched before the items after it, so the first match in depth-first order
      // wins; separators and submenu headers never match.
      if (MenuItem* found = find_menu_item(item.children, command)) return found;
    } else if (!item.label.empty() && item.command == command) {
      return &item;
    }
  }
  return nullptr;
}

void exit_now(Platform& platform, int code) {
  platform.exit_process(code);
  // Reached only if exit_process returned; the status keeps the low 8 bits an exit code carries,
  // so 256 becomes 0.
  std::_Exit(code & 0xFF);
}

}  // namespace vostel
