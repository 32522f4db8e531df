// The settings dialogs (DialogDesc in platform.h) drawn with Dear ImGui: a modal window with the
// dialog's title over the game window, its controls at their places in dialog units, in the small
// dialog font. The loop that waits for the answer belongs to SdlPlatform, as for message boxes and
// forms.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/form_view.h"

struct SDL_Renderer;
struct SDL_Texture;
struct ImFont;

namespace vostel {

// Dialog units to window points, to the nearest whole point so that text stays sharp (a place
// beyond any screen is held there).
float dialog_points(int32_t units);

// `box` moved back inside an area of `area_w` x `area_h`: a right or bottom edge beyond it moves
// the box back so that it ends at the area's edge; a left or top edge before it then becomes 0.
// A box larger than the area thus keeps its title bar and its left side in sight.
Rect push_inside(Rect box, int32_t area_w, int32_t area_h);

// Where a dialog of `width` x `height` goes in a window of `area_w` x `area_h`: centred, pushed
// back inside.
Rect place_dialog(int32_t width, int32_t height, int32_t area_w, int32_t area_h);

// One open dialog: what it keeps from frame to frame (the textures of its pictures).
class DialogView {
 public:
  // Pictures become textures of `renderer`, which must outlive the view.
  explicit DialogView(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~DialogView();
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  // Submits `dialog` for one ImGui frame, in `font` (the current one when null). What the player
  // changes is written to the controls and told to `on_change` before this returns, once per
  // change; a button not among the closing ones is told the same way. Returns the id of the
  // closing button pressed, or what `key` asks for: the default button for Return, kDialogCancel
  // for Escape and the close buttons. Either key only closes a drop-down list that is open.
  std::optional<int32_t> show(DialogDesc& dialog, ImFont* font, std::optional<ModalKey> key,
                              FormLayout* layout);

 private:
  struct Picture {
    size_t control = 0;  // the index in the dialog's controls
    SDL_Texture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;  // what the texture holds
  };

  // The texture showing the picture of control `index`, brought up to date; null when the
  // control holds no usable picture.
  SDL_Texture* texture_for(size_t index, const DialogControl& c);

  SDL_Renderer* renderer_;
  std::vector<Picture> pictures_;
};

}  // namespace vostel
