// The one door to the machine. Nothing outside src/platform/ calls SDL, a window system or an
// audio API; the engine asks this interface. Texts crossing it are UTF-8 (the engine converts its
// Shift-JIS texts at the call), paths are host paths.
//
// Two back ends implement it: `sdl` for real use and `headless` for tests and automation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vostel {

// ---- Window and frames ----------------------------------------------------------------------

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// A picture in the engine's page layout: 24-bit blue, green, red; rows top to bottom, each
// `stride` bytes (a multiple of 4).
struct FrameView {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

enum class ScaleMode { kFit, kInteger, kStretch };

struct WindowDesc {
  std::string title;
  int32_t client_width = 640;
  int32_t client_height = 480;
  bool fullscreen = false;
  ScaleMode scale = ScaleMode::kFit;
};

enum class CursorShape { kArrow, kHand, kWait, kHidden };

// A mode of the display, for full screen. `refresh` is in Hz (0: not known), `bits` per pixel.
struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t refresh = 0;
  int32_t bits = 0;
};

// ---- Events ----------------------------------------------------------------------------------

enum class EventType {
  kKeyDown,  // key: Windows virtual-key code
  kKeyUp,
  kMouseMove,  // x, y in client coordinates
  kMouseDown,  // button, x, y
  kMouseUp,
  kWheel,        // wheel: +120 per notch away from the user
  kClose,        // the user asked to close the window (its close button, Alt+F4)
  kQuit,         // the system asked the program to end (a termination signal)
  kFocus,        // focused
  kDropFiles,    // files (host paths)
  kMenuCommand,  // command: the id of the chosen menu item
  kToolMessage,  // command: a message number an outside tool sent the game (0x9002, ...)
};

enum class MouseButton { kLeft, kRight, kMiddle, kX1, kX2 };

struct Event {
  EventType type = EventType::kKeyDown;
  uint32_t time = 0;  // the clock when the event arrived
  int32_t key = 0;
  bool alt = false;  // key events: Alt was held (Alt+F4, Alt+Enter, Alt+F2, ...)
  int32_t x = 0;
  int32_t y = 0;
  MouseButton button = MouseButton::kLeft;
  int32_t wheel = 0;
  bool focused = false;
  int32_t command = 0;
  std::vector<std::string> files;
};

// ---- Menus -----------------------------------------------------------------------------------

struct MenuItem {
  std::string label;  // empty: a separator
  int32_t command = 0;
  bool checked = false;
  bool enabled = true;
  bool right = false;              // a submenu placed at the right end of the bar
  std::vector<MenuItem> children;  // a submenu when not empty
};

// The item (not a submenu or separator) with this command, searched depth first; nullptr if none.
MenuItem* find_menu_item(std::vector<MenuItem>& items, int32_t command);

// ---- Message boxes ---------------------------------------------------------------------------

enum class BoxKind { kPlain, kWarning, kError, kQuestion };
enum class BoxButtons { kOk, kOkCancel, kYesNo, kRetryCancel };
enum class BoxAnswer { kOk, kCancel, kYes, kNo, kRetry };

const char* box_kind_name(BoxKind kind);
const char* box_buttons_name(BoxButtons buttons);
const char* box_answer_name(BoxAnswer answer);

// ---- Dialogs ---------------------------------------------------------------------------------

// A settings dialog in the manner of a Windows dialog template: controls placed in dialog units
// and known by their ids. A dialog unit is drawn as kDialogUnitPixels pixels across and down (the
// template's 9-point face makes 1.5 pixels of both at 96 dots per inch), with a 12-pixel font.
inline constexpr float kDialogUnitPixels = 1.5f;
inline constexpr float kDialogFontPixels = 12.0f;
// What Escape and the close button press, as Windows' IDCANCEL.
inline constexpr int32_t kDialogCancel = 2;

struct DialogControl {
  enum class Kind {
    kLabel,    // static text (`label`), left-aligned unless `centred`
    kLink,     // static text drawn underlined in blue, centred; clicking it is a change
    kSlider,   // track bar: `min` ... `max`, position `value`
    kChoice,   // drop-down list: `choices`, selected index `value` (-1: none); its rect, as in a
               // template, is as high as the list when dropped
    kCheck,    // check box `label`, ticked when `value` is not 0
    kEdit,     // one-line edit field holding `text`
    kButton,   // push button `label`
    kPicture,  // `picture` drawn at the control's corner (the caller paints it)
    kIcon,     // the program's icon
  };
  Kind kind = Kind::kLabel;
  int32_t id = 0;  // 0: a control nobody reads (a plain label)
  Rect rect;       // dialog units, from the client area's top-left corner
  std::string label;
  bool centred = false;
  int32_t min = 0;
  int32_t max = 0;
  int32_t value = 0;
  std::vector<std::string> choices;
  std::string text;
  // kPicture: packed BGR rows of 3 * picture_width bytes; on_change may paint them anew.
  std::vector<uint8_t> picture;
  int32_t picture_width = 0;
  int32_t picture_height = 0;
};

struct DialogDesc {
  std::string name;   // the template's name, for logs ("VOLUMECONFIG")
  std::string title;  // UTF-8
  int32_t width = 0;  // client area, dialog units
  int32_t height = 0;
  std::vector<DialogControl> controls;
  int32_t default_id = 0;  // what Return presses; 0: nothing
  // Buttons that end the dialog. Every other button, and every change of a slider, list, check
  // box, edit field or a click on a link, goes to `on_change` while the dialog stays open.
  std::vector<int32_t> closing_ids = {1, kDialogCancel};
  std::function<void(DialogDesc&, int32_t id)> on_change;

  DialogControl* find(int32_t id);
  const DialogControl* find(int32_t id) const;
};

enum class FileDialogKind { kOpen, kSave };

struct FileDialogDesc {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::string title;
  std::string folder;                 // host folder to start in
  std::string file_name;              // suggested name
  std::vector<std::string> patterns;  // "*.sav"
};

// ---- The interface ---------------------------------------------------------------------------

class Platform {
 public:
  virtual ~Platform() = default;

  // Clock: milliseconds, wrapping at 32 bits; never 0 or 0xFFFFFFFF in the first days of a run.
  virtual uint32_t now_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;

  // Window. Creating a second time replaces the first window.
  virtual bool window_create(const WindowDesc& desc) = 0;
  virtual void window_set_title(const std::string& title) = 0;
  virtual void window_set_client_size(int32_t width, int32_t height) = 0;
  // Full screen in `mode` (one of display_modes()), or with the desktop's own mode and the
  // picture scaled when `mode` is null; false leaves full screen. False when the switch failed.
  virtual bool window_set_fullscreen(bool fullscreen, const DisplayMode* mode) = 0;
  // The modes the display offers for full screen; empty when it offers none to choose from.
  virtual std::vector<DisplayMode> display_modes() = 0;
  virtual void window_set_cursor(CursorShape shape) = 0;
  virtual void window_to_front() = 0;
  // Keeps the window above the others (or no longer).
  virtual void window_set_topmost(bool topmost) = 0;
  // Whether files dropped on the window are taken (kDropFiles events) or refused.
  virtual void window_accept_drops(bool accept) = 0;
  // Shows a frame; `damaged` lists the rectangles that changed since the last one (empty: all).
  virtual void present(const FrameView& frame, std::span<const Rect> damaged) = 0;

  // A small window shown while long start-up work runs ("BOOTING ..."); closed by status_close.
  virtual void status_show(const std::string& caption, const std::string& text) = 0;
  virtual void status_close() = 0;

  // Events: pump_events collects what the host has; poll_event hands them out in order.
  virtual void pump_events() = 0;
  virtual bool poll_event(Event& out) = 0;

  // Menus of the main window.
  virtual void menu_set(const std::vector<MenuItem>& bar) = 0;
  virtual void menu_check(int32_t command, bool checked) = 0;
  virtual void menu_enable(int32_t command, bool enabled) = 0;

  // A modal message box; returns the button chosen.
  virtual BoxAnswer message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                                const std::string& text) = 0;

  virtual void clipboard_set_text(const std::string& text) = 0;
  virtual std::string clipboard_text() = 0;

  // A modal settings dialog centred over the window; the controls' values are written back as
  // the user changes them. Returns the id of the button that ended it (kDialogCancel for Escape
  // and the close button, also when the dialog cannot be shown).
  virtual int32_t run_dialog(DialogDesc& dialog) = 0;
  // A file chooser; the chosen host path, or nullopt when cancelled.
  virtual std::optional<std::string> file_dialog(const FileDialogDesc& desc) = 0;

  // The audio device (44100 Hz 16-bit stereo output), opened on the first call and kept until
  // audio_close; nullptr when there is none.
  virtual AudioDevice* audio_open() = 0;
  virtual void audio_close() = 0;
  // Runs `work` every `period_ms` ms on a thread above normal priority (under a virtual clock:
  // whenever the clock passes the next period, on the sleeping thread); stops with the handle.
  virtual std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                                     std::function<void()> work) = 0;

  // Refuses a second running copy of a game: true when this process holds the lock `name`.
  virtual bool instance_lock(const std::string& name) = 0;
  // Starts a program with an argument list (never through a shell) and does not wait for it;
  // true when it started. A program without a "/" is looked for in the PATH. `working_dir`, when
  // not empty, is the folder the program starts in.
  virtual bool launch(const std::string& program, const std::vector<std::string>& args,
                      const std::string& working_dir) = 0;
  // Opens a file or URL with the desktop's default program.
  virtual bool open_with_desktop(const std::string& path_or_url) = 0;

  // Ends the process after flushing what the back end writes (logs, frames, audio).
  [[noreturn]] virtual void exit_process(int code) = 0;
};

// Platform::exit_process for callers that must not go on: compilers do not trust the attribute
// through a virtual call, and a back end that returned would leave the engine running on.
[[noreturn]] void exit_now(Platform& platform, int code);

}  // namespace vostel
