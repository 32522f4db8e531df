// Small fixed dialogs in the manner of a Windows dialog template: controls placed in dialog units,
// an optional picture, a title. The removal program's dialogs are forms; the SDL back end draws
// them with Dear ImGui (sdl/form_view.h). A dialog unit is a quarter of the dialog font's average
// character width across and an eighth of its height down; with the 16-pixel interface font of
// the back end both come to 2 pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vostel {

inline constexpr int32_t kFormUnitPixels = 2;
// The face colour of Windows dialogs, as blue, green, red.
inline constexpr uint8_t kFormFaceBgr[3] = {0xF0, 0xF0, 0xF0};

constexpr int32_t form_pixels(int32_t dialog_units) { return dialog_units * kFormUnitPixels; }

struct FormControl {
  enum class Kind { kButton, kText, kCheck };
  Kind kind = Kind::kButton;
  int32_t id = 0;
  Rect rect;          // dialog units, from the client area's top-left corner
  std::string label;  // UTF-8
  bool checked = false;
};

// A picture drawn unscaled with its top-left corner at (x, y) in client pixels (either may be
// negative: what lies outside the client area is cut off).
struct FormPicture {
  std::vector<uint8_t> bgr;  // packed rows of 3 * width bytes
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

struct FormDesc {
  std::string title;  // UTF-8
  int32_t width = 0;  // client area, dialog units
  int32_t height = 0;
  std::vector<FormControl> controls;
  int32_t default_id = 0;  // what Return presses; 0: nothing
  int32_t cancel_id = 0;   // what Escape and the close button press
  std::optional<FormPicture> picture;
};

enum class FormPlacement {
  kWindow,  // fills the window, which takes the form's size and title
  kPopup,   // a modal dialog over the window's form
};

// The form's client area as a frame: the face colour with the picture on it.
std::vector<uint8_t> form_background(const FormDesc& form);

}  // namespace vostel
