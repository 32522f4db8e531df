/*
 * Handles the screen on the engine side: creating the front page, recording changes, deciding when
 * a frame is due, composing and presenting frames, switching full screen, capturing the screen and
 * resetting graphics between passes. There are two presentation paths. show_picture sends only the
 * damaged rectangles when the front page can be shown as it is, and otherwise a whole picture
 * built by render_picture. screen_present_over always sends a whole picture with an overlay copied
 * in. Both clear the damage list, and each leaves repaint_all saying whether the next frame must
 * be sent whole.
 */
#include "graphics/engine_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/host_path.h"
#include "common/strformat.h"
#include "graphics/graphics.h"
#include "graphics/sprite_frame.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/memory.h"
#include "script/report.h"
#include "shell/engine.h"
#include "shell/startup.h"

namespace vostel {
namespace {

// Paths the capture accepts, in bytes of the engine's text: longer ones never fitted the name
// buffers of old.
constexpr size_t kCapturePathMax = 192;

// The picture as the window shows it, when only the changed tiles need to go; otherwise the
// whole of it, rendered with the shift and cut to the window's size.
void show_picture(Engine& engine) {
  Screen& screen = engine.graphics->screen;
  const Page* front = page_find(engine.graphics->pages, screen.front);
  // Nothing to send: there is no front page, or no repaint was asked for and nothing is damaged.
  if (!front || (!screen.repaint_all && screen.damage.empty())) return;
  const Shell& shell = *engine.shell;
  // The page's own pixels can go out only when it is full colour, exactly the client size and not
  // shifted; every other case is rendered whole.
  const bool whole = screen.repaint_all || screen.displaced || front->paletted ||
                     front->width != shell.width || front->height != shell.height;
  if (whole) {
    std::vector<uint8_t> picture;
    int32_t stride = 0;
    render_picture(*front, screen.shift_x, screen.shift_y, shell.width, shell.height, picture,
                   stride);
    engine.platform.present({picture.data(), shell.width, shell.height, stride}, {});
  } else {
    std::vector<Rect> damaged;
    damaged.reserve(screen.damage.size());
    for (const PageRect& r : screen.damage) damaged.push_back({r.x, r.y, r.w, r.h});
    engine.platform.present({front->bits.get(), front->width, front->height, front->stride},
                            damaged);
  }
  // Cleared after presenting, so only damage recorded after this frame is sent next time.
  screen.repaint_all = false;
  screen.damage.clear();
}

// The full-screen mode to ask for: the refresh rate and depth the player chose when the display
// has them at the client size, else any mode of the client size; none when the display offers
// no mode of that size (then the desktop's own mode is used and the picture scaled).
std::optional<DisplayMode> pick_display_mode(Engine& engine) {
  const std::vector<DisplayMode> modes = engine.platform.display_modes();
  const Shell& shell = *engine.shell;
  const Settings& s = *engine.settings;
  auto find = [&](auto&& fits) -> std::optional<DisplayMode> {
    for (const DisplayMode& m : modes) {
      if (m.width == shell.width && m.height == shell.height && fits(m)) return m;
    }
    return std::nullopt;
  };
  const int32_t bits = s.fullscreen_bits;
  // Any other stored depth means no depth was chosen.
  const bool depth_chosen = bits == 16 || bits == 24 || bits == 32;
  // With a rate chosen, the depth (if chosen) must match as well; if no mode matches, the depth
  // alone is not tried, only any mode of the client size.
  if (s.fullscreen_freq > 0) {
    if (auto m = find([&](const DisplayMode& d) {
          return d.refresh == s.fullscreen_freq && (!depth_chosen || d.bits == bits);
        })) {
      return m;
    }
  } else if (depth_chosen) {
    if (auto m = find([&](const DisplayMode& d) { return d.bits == bits; })) return m;
  }
  return find([](const DisplayMode&) { return true; });
}

// The folder captures are proposed in: the one the player used last, else "savedata" below the
// writable folder.
std::string capture_folder(Engine& engine) {
  std::string stored;
  // The folder is stored in CP932; a value that does not convert is ignored.
  settings_get_string(engine, "CapFolder", "", 260, stored);
  if (!stored.empty()) {
    if (const auto host = cp932_to_utf8(stored)) return *host;
  }
  // When writable_path gives nothing, the writable root itself is used.
  if (const auto path = writable_path(engine, "savedata")) return *path;
  return engine.sources->writable_root;
}

}  // namespace

void screen_open(Engine& engine, int32_t width, int32_t height) {
  Graphics& g = *engine.graphics;
  PageAllocError error = PageAllocError::kNone;
  const int32_t front = page_create_blank(g.pages, width, height, false, true, &error);
  // A zero handle means the allocation failed.
  if (!front) out_of_memory(engine, "page_alloc");
  // Kept so that graphics_pass_reset can return to this page.
  g.screen.startup_front = front;
  g.screen.client_width = width;
  g.screen.client_height = height;
  set_front_page(g.screen, g.pages, front);
}

void page_changed(Engine& engine, int32_t page, const PageRect& r) {
  page_changed(*engine.graphics, page, r);
}

bool screen_frame_due(Engine& engine, bool force) {
  Screen& screen = engine.graphics->screen;
  // The environment's frame limit is read only when the screen sets none; otherwise 0 is passed.
  const int32_t setting = screen.max_fps == 0 ? env_int(engine, EnvKey::kMaxFps) : 0;
  return frame_due(screen, frame_time(engine), force, setting);
}

void screen_compose(Engine& engine) {
  compose_frame(*engine.graphics, frame_time(engine));
  show_picture(engine);
}

void screen_present_over(Engine& engine, bool compose, const FrameView& overlay, const Rect& at) {
  if (compose) compose_frame(*engine.graphics, frame_time(engine));
  Screen& screen = engine.graphics->screen;
  const Page* front = page_find(engine.graphics->pages, screen.front);
  if (!front) return;
  const Shell& shell = *engine.shell;
  std::vector<uint8_t> picture;
  int32_t stride = 0;
  render_picture(*front, screen.shift_x, screen.shift_y, shell.width, shell.height, picture,
                 stride);
  // Clips the overlay to the window and to its own size. Example: at.x -10, overlay width 100,
  // at.w 200, window 640: columns 0 .. 89 are drawn, read from overlay column 10 onwards.
  const int32_t x0 = std::max(at.x, 0);
  const int32_t y0 = std::max(at.y, 0);
  const int32_t x1 = std::min({at.x + std::min(at.w, overlay.width), shell.width});
  const int32_t y1 = std::min({at.y + std::min(at.h, overlay.height), shell.height});
  for (int32_t y = y0; y < y1 && x0 < x1; ++y) {
    const uint8_t* from = overlay.pixels + static_cast<size_t>(y - at.y) * overlay.stride +
                          static_cast<size_t>(x0 - at.x) * 3;
    std::copy_n(from, static_cast<size_t>(x1 - x0) * 3,
                picture.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 3);
  }
  engine.platform.present({picture.data(), shell.width, shell.height, stride}, {});
  // The window now shows the overlay, so the next show_picture must send the whole picture again.
  screen.repaint_all = true;
  screen.damage.clear();
}

int32_t screen_lock_count(const Engine& engine) { return engine.graphics->screen.lock_count; }

void screen_full_set(Engine& engine, bool full) {
  Settings& s = *engine.settings;
  if (s.fullscreen == full) return;
  if (full) {
    const std::optional<DisplayMode> mode = pick_display_mode(engine);
    // The platform's answer decides the stored state; with no mode, the desktop's own mode is
    // used.
    s.fullscreen = engine.platform.window_set_fullscreen(true, mode ? &*mode : nullptr);
  } else {
    engine.platform.window_set_fullscreen(false, nullptr);
    s.fullscreen = false;
  }
  // Switching changes what the window shows, so the next frame is sent whole.
  engine.graphics->screen.repaint_all = true;
}

bool screen_is_full(const Engine& engine) { return engine.settings->fullscreen; }

int32_t screen_capture(Engine& engine) {
  const Page* front = page_find(engine.graphics->pages, engine.graphics->screen.front);
  // Returns -1 when there is no front page or it is paletted, and 0 only after a successful write
  // below.
  if (!front || front->paletted) return -1;
  const std::string base =
      release_mode(engine) ? env_string(engine, EnvKey::kCaptureName) : engine.title;
  const LocalTime t = local_time_now();
  const std::string format = sjis("%s(%02d年%02d月%02d日 %02d時%02d分%02d秒).bmp");
  // The base name is followed by a two-digit year, then month, day, hour, minute and second.
  const std::string name = str_printf(format.c_str(), base.c_str(), t.year % 100, t.month, t.day,
                                      t.hour, t.minute, t.second);
  // Full screen is left before the dialog opens.
  screen_full_set(engine, false);
  FileDialogDesc dialog;
  dialog.kind = FileDialogKind::kSave;
  dialog.title = "画面の保存(キャプチャ)";
  dialog.folder = capture_folder(engine);
  dialog.file_name = cp932_to_utf8_lossy(name);
  dialog.patterns = {"*.bmp"};
  const std::optional<std::string> chosen = engine.platform.file_dialog(dialog);
  if (!chosen) return -1;
  // Measured in CP932 bytes when the path converts, else in its UTF-8 bytes.
  const std::string as_text = utf8_to_cp932(*chosen).value_or(*chosen);
  if (as_text.size() >= kCapturePathMax) {
    error_box(engine, sjis("ファイル名が長すぎます"));
    return -1;
  }
  std::string why;
  // On failure the reason goes to the debug log and the player sees an error box.
  if (!write_file_atomic(*chosen, page_bmp_bytes(*front), &why)) {
    debug_logf(engine, "screen_capture : %s", why.c_str());
    error_box(engine, sjis("エラーです"));
    return -1;
  }
  // The folder part is remembered in CP932; a path that does not convert stores an empty string,
  // which capture_folder treats as unset.
  const size_t slash = chosen->rfind('/');
  if (slash != std::string::npos) {
    settings_set_string(engine, "CapFolder", utf8_to_cp932(chosen->substr(0, slash)).value_or(""),
                        false);
  }
  return 0;
}

void graphics_pass_reset(Engine& engine) {
  Graphics& g = *engine.graphics;
  Screen& screen = g.screen;
  // Each pass starts on the start-up front page; a page the last pass showed goes with the other
  // transient pages.
  if (screen.front != screen.startup_front) set_front_page(screen, g.pages, screen.startup_front);
  graphics_reset(g);
  // Clears any shift and asks for a whole repaint for the pass's first frame.
  screen_shift(screen, 0, 0);
  screen.repaint_all = true;
}

void graphics_make_permanent(Engine& engine) { graphics_mark_permanent(*engine.graphics); }

}  // namespace vostel
