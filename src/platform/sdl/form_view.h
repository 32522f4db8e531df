// Forms (platform/form.h) drawn with Dear ImGui: a window form fills the game window with its
// controls at their places over the background frame; a popup form is a modal dialog centred over
// it. The loop that waits for the answer belongs to SdlPlatform, as for message boxes.
#pragma once

#include <optional>
#include <vector>

#include "platform/form.h"

namespace vostel {

// What Return, Escape or the window's close button asked for while a modal box or form is open.
enum class ModalKey { kDefault, kDismiss };

// Where the controls were drawn, in window points, in the form's order.
struct FormLayout {
  Rect dialog;  // the popup with its title bar; the client area for a window form
  std::vector<Rect> controls;
  std::vector<Rect> choices;  // the entries of a drop-down list while it is open
};

// Submits the form for one ImGui frame. Returns the id of the button clicked, or the one `key`
// stands for; check boxes clicked change `form`. A form that is not `active` is drawn but takes no
// input (a box or popup lies over it) and answers nothing.
std::optional<int32_t> show_form(FormDesc& form, FormPlacement placement, bool active,
                                 std::optional<ModalKey> key, FormLayout* layout);

}  // namespace vostel
