// Dear ImGui bound to the game window: its own context, the stock SDL2 and SDL_Renderer back
// ends, and a Japanese font. Whatever the SDL back end draws over the game picture (message boxes,
// the menu strip) goes through one of these, made with the window and destroyed before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct ImGuiContext;
struct ImFont;

namespace vostel {

class ImGuiLayer {
 public:
  // Starts both back ends for `window`, drawing through `renderer`; nullptr when they cannot
  // start. Both must outlive the layer.
  static std::unique_ptr<ImGuiLayer> create(SDL_Window* window, SDL_Renderer* renderer);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Hands one event of the window to ImGui. The mouse is followed from the events themselves, not
  // from SDL's idea of where the pointer is, so that events made up by tests click as well.
  void process_event(const SDL_Event& event);
  // Takes the pointer and its buttons from SDL as they are now, for a layer that has not seen the
  // events since it last drew (a box opening long after the last one closed).
  void sync_mouse();
  // Drops what the layer knows of the pointer, for frames drawn while the pointer is the game's.
  void forget_mouse();
  // A mouse button pressed in the layer is still held.
  bool buttons_held() const { return held_ != 0; }
  // Arrow keys, Return and Escape move through menus (off for boxes, which answer keys
  // themselves).
  void set_keyboard_navigation(bool on);

  // One frame: begin_frame, ImGui calls, end_frame; then `draw` puts it into the renderer.
  void begin_frame();
  void end_frame();
  // Draws the last finished frame; the renderer may hold a new picture under it since.
  void draw();

  // The size of the user interface font, in window points.
  static constexpr float kFontSize = 16.0f;
  // The same face again at the settings dialogs' size (kDialogFontPixels), from the next frame
  // on. It doubles the time the atlas takes to build and its texture, so only a window that shows
  // a dialog pays for it, once.
  void want_dialog_font() { dialog_font_wanted_ = true; }
  // Within a frame after want_dialog_font; nullptr before.
  ImFont* dialog_font() const { return dialog_font_; }

 private:
  ImGuiLayer(SDL_Window* window, ImGuiContext* context);
  void load_fonts();

  SDL_Window* window_;
  ImGuiContext* context_;
  bool fonts_loaded_ = false;
  bool dialog_font_wanted_ = false;
  ImFont* dialog_font_ = nullptr;
  bool atlas_released_ = false;
  bool frame_ready_ = false;
  bool mouse_known_ = false;
  float mouse_x_ = 0;
  float mouse_y_ = 0;
  uint32_t held_ = 0;     // a bit per ImGui mouse button
  uint32_t pressed_ = 0;  // pressed since the last frame, so that a quick click is not missed
  std::vector<uint16_t> glyph_ranges_;
};

}  // namespace vostel
