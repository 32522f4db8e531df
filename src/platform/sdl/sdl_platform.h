// The back end for real use: an SDL2 window showing the engine's frames scaled with the aspect
// kept, SDL input turned into the engine's Windows-style events, message boxes drawn over the
// picture with Dear ImGui (SDL's own before there is a window), the clipboard. Runs under SDL's
// dummy video driver with the software renderer too, which is how the tests see what it draws.
//
// The menu bar is a strip of Dear ImGui above the picture (the window is as much taller); in full
// screen it shows while the pointer touches the top edge. Opening a menu (a click on the strip,
// F10, Alt pressed alone) runs a loop of its own, as a window menu does: the engine waits inside
// pump_events, no script runs, and the chosen item comes back as a menu-command event.
//
// The removal program's dialogs are forms drawn the same way (form_view.h).
//
// Audio: the streams' rings mixed into one SDL output (sdl_audio.h), or, with --mute, a device
// that plays them on the clock without a sound (virtual_audio.h).
//
// The engine's settings dialogs are drawn the same way too (dialog_view.h), in a smaller font.
//
// Not built yet: the status window's text.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "platform/sdl/form_view.h"
#include "platform/sdl/menu_bar.h"
#include "platform/sdl/message_box.h"
#include "platform/virtual_audio.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace vostel {

struct SdlOptions {
  bool mute = false;  // open no output: the streams play on the clock, silent
  // Skips the accelerated renderer (also when VOSTEL_SOFTWARE_RENDER is set).
  bool software_render = false;
  // --exit-after: the engine checks it between cycles, but a message box waits for the player
  // inside the back end, so the box ends the run itself once this much time has passed.
  std::optional<uint32_t> exit_after_ms;
  // Shows every frame at once instead of at most one a display refresh (benchmarks measure the
  // whole way of a frame to the screen).
  bool every_frame = false;
};

struct SdlDeleter {
  void operator()(SDL_Window* p) const;
  void operator()(SDL_Renderer* p) const;
  void operator()(SDL_Texture* p) const;
  void operator()(SDL_Cursor* p) const;
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

class ImGuiLayer;

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(SdlOptions options = {});
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Starts SDL video, events and timer. False with SDL's message when there is no usable display,
  // so the caller can suggest the headless back end.
  bool init(std::string* error);

  // ---- For tests ----
  // What the window shows now, 24-bit BGR rows of w*3 bytes, in renderer output pixels.
  bool read_back(std::vector<uint8_t>& bgr, int& w, int& h);
  const std::vector<MenuItem>& menu() const { return menu_; }
  // Where the picture is drawn in the renderer output.
  Rect picture_dest() const;
  // SDL's id of the main window, for events made up by tests; 0 without a window.
  uint32_t window_id() const { return window_id_; }
  // Called each time an open message box, settings dialog or menu waits for input, once it is
  // drawn: tests look at it and answer it from here with SDL events.
  void set_box_hook(std::function<void()> hook) { box_hook_ = std::move(hook); }
  // Where the entries of the menu bar and of its open menus were drawn last, in window points.
  const std::vector<MenuSpot>& menu_spots() const { return menu_spots_; }
  bool menu_open() const { return menu_open_; }
  // Where the open message box was drawn last, in window points.
  const BoxLayout& box_layout() const { return box_layout_; }
  // Where the form or settings dialog that waits was drawn last, in window points.
  const FormLayout& form_layout() const { return form_layout_; }

  // ---- Forms (the removal program's dialogs) ----
  // Shows `form` and waits until one of its buttons is pressed; its id. Return presses the default
  // button, Escape and the close button the cancel button; ticked check boxes are written back. A
  // window form makes the window its own size and title (not resizable) and stays drawn under the
  // message boxes and popup forms that follow, taking no input, until another window form or
  // window replaces it. `waiting` runs whenever the form waits for input once drawn; when it
  // answers true the form ends as its cancel button ends it. Without a window that can draw
  // forms, the answer is the cancel button at once.
  int32_t run_form(FormDesc& form, FormPlacement placement,
                   const std::function<bool()>& waiting = {});

  // ---- Platform ----
  uint32_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
  bool window_create(const WindowDesc& desc) override;
  void window_set_title(const std::string& title) override;
  void window_set_client_size(int32_t width, int32_t height) override;
  bool window_set_fullscreen(bool fullscreen, const DisplayMode* mode) override;
  std::vector<DisplayMode> display_modes() override;
  void window_set_cursor(CursorShape shape) override;
  void window_to_front() override;
  void window_accept_drops(bool accept) override;
  void present(const FrameView& frame, std::span<const Rect> damaged) override;
  void status_show(const std::string& caption, const std::string& text) override;
  void status_close() override;
  void pump_events() override;
  bool poll_event(Event& out) override;
  void menu_set(const std::vector<MenuItem>& bar) override;
  void menu_check(int32_t command, bool checked) override;
  void menu_enable(int32_t command, bool enabled) override;
  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                        const std::string& text) override;
  void clipboard_set_text(const std::string& text) override;
  std::string clipboard_text() override;
  int32_t run_dialog(DialogDesc& dialog) override;
  void window_set_topmost(bool topmost) override;
  std::optional<std::string> file_dialog(const FileDialogDesc& desc) override;
  // The SDL output; with --mute a device that keeps the time without playing.
  AudioDevice* audio_open() override;
  void audio_close() override;
  std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                             std::function<void()> work) override;
  bool instance_lock(const std::string& name) override { return posix_.instance_lock(name); }
  bool launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& working_dir) override {
    return PosixServices::launch(program, args, working_dir);
  }
  bool open_with_desktop(const std::string& path_or_url) override {
    return PosixServices::open_with_desktop(path_or_url);
  }
  [[noreturn]] void exit_process(int code) override;

 private:
  // Ends SDL when it was started; the first member, so that it is destroyed after every SDL
  // object below.
  struct SdlSession {
    bool active = false;
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession();
  };

  void destroy_window();
  void shutdown();
  BoxAnswer system_box(BoxKind kind, std::span<const BoxChoice> choices, const std::string& caption,
                       const std::string& text);
  BoxAnswer window_box(BoxKind kind, std::span<const BoxChoice> choices, const std::string& caption,
                       const std::string& text);
  // The menu loop: runs until the player chose an item or closed the menu. `trigger` is the
  // press on the strip that opened it; `open_first` opens the first menu (keyboard).
  void menu_loop(const SDL_Event* trigger, bool open_first);
  // One event while the menu is open; false when it closes the menu.
  bool menu_event(const SDL_Event& e, bool& closed);
  bool fullscreen_now() const;
  // The strip is drawn: there is a menu, and the window is not in full screen or the pointer
  // revealed it there.
  bool strip_visible() const;
  // Output pixels above the picture: the strip's in a window, none in full screen (the strip
  // then lies over the picture).
  int32_t strip_pixels() const;
  // Fits the window to the client area and the strip.
  void fit_window();
  // A loop of its own, as a system box or dialog runs one: ImGui frames over the last picture
  // until `frame` (called between the layer's begin and end with the key pressed since the last
  // frame, if any) answers true. `waiting` runs each time the loop waits for input; true ends the
  // wait as Escape does.
  void modal_loop(const std::function<bool(std::optional<ModalKey>)>& frame,
                  const std::function<bool()>& waiting);
  // What a box, dialog or chooser runs while it waits: the tests' hook.
  std::function<bool()> box_hook_waiting();
  // One event while a box, form or chooser is open; the key when the event gives one. `closed`
  // carries across one batch of events, as in translate.
  std::optional<ModalKey> modal_event(const SDL_Event& e, bool& closed);
  // The window form, taking no input, in the ImGui frame being built.
  void show_window_form();
  // Draws the last frame into the back buffer; `present` shows it.
  void draw();
  void redraw();
  // Shows the back buffer unless the display showed one less than a refresh ago; then the
  // picture waits for the next pump, so a fast run cycle never waits for the display.
  void show_when_due();
  void paint_status();
  // Turns one SDL event into the engine's; `closed` and `stale` carry across one pump.
  void translate(const SDL_Event& s, bool& closed, bool& stale);
  // Fills e.x and e.y from a window position; true when it lies on the picture.
  bool to_client(int32_t x, int32_t y, Event& e) const;
  uint64_t origin(uint64_t ticks);
  uint32_t event_time(uint32_t sdl_ticks);
  int32_t picture_width() const;
  int32_t picture_height() const;

  SdlSession session_;
  SdlOptions options_;
  PosixServices posix_;
  std::optional<uint64_t> origin_;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> texture_;
  // Draws into renderer_, so it goes first.
  std::unique_ptr<ImGuiLayer> imgui_;
  SdlPtr<SDL_Window> status_;
  std::array<SdlPtr<SDL_Cursor>, 3> cursors_;  // arrow, hand, wait; made when first asked for
  std::optional<CursorShape> cursor_;          // what the engine asked for last
  uint32_t window_id_ = 0;
  uint32_t started_ms_ = 0;  // the clock when SDL started (for exit_after_ms)
  uint32_t status_id_ = 0;
  ScaleMode scale_ = ScaleMode::kFit;
  int32_t client_w_ = 0;
  int32_t client_h_ = 0;
  int32_t texture_w_ = 0;
  int32_t texture_h_ = 0;
  uint32_t last_show_ms_ = 0;
  bool show_pending_ = false;
  uint32_t buttons_down_ = 0;  // bit per MouseButton whose press went to the engine
  float wheel_rest_ = 0;       // scrolled but less than a notch
  std::vector<std::string> dropping_;
  std::deque<Event> ready_;
  std::vector<MenuItem> menu_;
  bool box_open_ = false;        // the picture has a message box, form or chooser over it
  bool menu_open_ = false;       // the menu loop runs
  bool strip_revealed_ = false;  // full screen: the pointer touched the top edge
  bool alt_alone_ = false;       // Alt is down and nothing else was pressed since
  std::vector<MenuSpot> menu_spots_;
  BoxLayout box_layout_;
  std::optional<FormDesc> window_form_;  // drawn over the picture whenever the window is drawn
  FormLayout form_layout_;
  std::function<void()> box_hook_;
  // The audio device in use (one of the two), kept until audio_close; the last member, so that
  // it closes before SDL ends.
  std::unique_ptr<AudioDevice> audio_;
};

}  // namespace vostel
