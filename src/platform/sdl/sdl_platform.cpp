#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/sdl/dialog_view.h"
#include "platform/sdl/file_chooser.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/worker_thread.h"

namespace vostel {
namespace {

// Times start here so that 0 and 0xFFFFFFFF, which the engine uses as markers, never occur.
constexpr uint32_t kClockStart = 100000;
constexpr int32_t kWheelNotch = 120;
// ImGui settles a window's size over a frame or two; a box is drawn this many times more before it
// waits for input.
constexpr int kSettleFrames = 3;
// An open box that sees no event is drawn again now and then all the same.
constexpr int kBoxIdleMs = 500;

struct SdlFree {
  void operator()(void* p) const { SDL_free(p); }
};
using SdlString = std::unique_ptr<char, SdlFree>;

void report(const char* what) { std::fprintf(stderr, "vostel: %s: %s\n", what, SDL_GetError()); }

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// SDL's drivers that draw into memory only.
bool invisible_driver(const char* name) { return same(name, "dummy") || same(name, "offscreen"); }

std::optional<MouseButton> mouse_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
      return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::kMiddle;
    case SDL_BUTTON_X1:
      return MouseButton::kX1;
    case SDL_BUTTON_X2:
      return MouseButton::kX2;
    default:
      return std::nullopt;
  }
}

uint32_t button_bit(MouseButton button) { return 1u << static_cast<unsigned>(button); }

// Return chooses a menu item, as in a window menu; this ImGui chooses with Space.
SDL_Event as_menu_key(const SDL_Event& e) {
  SDL_Event out = e;
  if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
      (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
    out.key.keysym.sym = SDLK_SPACE;
    out.key.keysym.scancode = SDL_SCANCODE_SPACE;
  }
  return out;
}

uint32_t box_flags(BoxKind kind) {
  switch (kind) {
    case BoxKind::kPlain:
      return 0;
    case BoxKind::kWarning:
      return SDL_MESSAGEBOX_WARNING;
    case BoxKind::kError:
      return SDL_MESSAGEBOX_ERROR;
    // SDL has no question mark; the information icon is the nearest.
    case BoxKind::kQuestion:
      return SDL_MESSAGEBOX_INFORMATION;
  }
  return 0;
}

}  // namespace

void SdlDeleter::operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
void SdlDeleter::operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
void SdlDeleter::operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
void SdlDeleter::operator()(SDL_Cursor* p) const { SDL_FreeCursor(p); }

SdlPlatform::SdlSession::~SdlSession() {
  if (active) SDL_Quit();
}

SdlPlatform::SdlPlatform(SdlOptions options) : options_(options) {}

SdlPlatform::~SdlPlatform() = default;

bool SdlPlatform::init(std::string* error) {
  if (session_.active) return true;
  // Clicking into an inactive window both activates it and clicks, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A windowed game must not switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
  // The close button asks the player first; only a signal quits outright.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    if (error) *error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  session_.active = true;
  started_ms_ = now_ms();
  // Without a display SDL quietly falls back to a driver that shows nothing; a player would see
  // no window at all. Tests ask for such a driver by name and get it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (invisible_driver(driver) && !(asked && std::strstr(asked, driver))) {
    if (error) *error = "no display to show a window on";
    shutdown();
    return false;
  }
  // With text input on, an input method in kana mode swallows the keys the scripts wait for.
  SDL_StopTextInput();
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  return true;
}

void SdlPlatform::shutdown() {
  destroy_window();
  status_close();
  for (auto& cursor : cursors_) cursor.reset();
  if (session_.active) {
    SDL_Quit();
    session_.active = false;
  }
}

// ---- Clock --------------------------------------------------------------------------------

uint64_t SdlPlatform::origin(uint64_t ticks) {
  // Taken at the first reading, so that the clock starts at kClockStart however long SDL took
  // to start.
  if (!origin_) origin_ = ticks;
  return *origin_;
}

uint32_t SdlPlatform::now_ms() {
  const uint64_t ticks = SDL_GetTicks64();
  return static_cast<uint32_t>(kClockStart + (ticks - origin(ticks)));
}

void SdlPlatform::sleep_ms(uint32_t ms) { SDL_Delay(ms); }

uint32_t SdlPlatform::event_time(uint32_t sdl_ticks) {
  // SDL stamps events with the low 32 bits of the same ticks. An event from before the first
  // reading of the clock happened at its start, not 49 days later.
  const uint32_t start = static_cast<uint32_t>(origin(SDL_GetTicks64()));
  const int32_t since = static_cast<int32_t>(sdl_ticks - start);
  return kClockStart + static_cast<uint32_t>(std::max(0, since));
}

// ---- Window -------------------------------------------------------------------------------

void SdlPlatform::destroy_window() {
  window_form_.reset();
  imgui_.reset();
  texture_.reset();
  renderer_.reset();
  window_.reset();
  window_id_ = 0;
  texture_w_ = 0;
  texture_h_ = 0;
  buttons_down_ = 0;
}

bool SdlPlatform::window_create(const WindowDesc& desc) {
  if (!session_.active) {
    std::fprintf(stderr, "vostel: SDL is not started\n");
    return false;
  }
  destroy_window();
  scale_ = desc.scale;
  client_w_ = std::max(1, desc.client_width);
  client_h_ = std::max(1, desc.client_height);
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A menu set before the window was made gets its strip at once.
  const int32_t strip = menu_.empty() ? 0 : kMenuStripHeight;
  window_.reset(SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 client_w_, client_h_ + strip, flags));
  if (!window_) {
    report("cannot create the window");
    return false;
  }
  window_id_ = SDL_GetWindowID(window_.get());

  // Drivers without a display have no accelerated renderer worth the try, and trying one makes SDL
  // rebuild the window for OpenGL first; go straight to software there.
  const bool software = options_.software_render || std::getenv("VOSTEL_SOFTWARE_RENDER") ||
                        invisible_driver(SDL_GetCurrentVideoDriver());
  if (!software) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
  }
  if (!renderer_) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!renderer_) {
    report("cannot draw into the window");
    destroy_window();
    return false;
  }
  imgui_ = ImGuiLayer::create(window_.get(), renderer_.get());
  // Without it message boxes are SDL's own, which is all that is lost.
  if (!imgui_) std::fprintf(stderr, "vostel: cannot draw message boxes in the window\n");
  redraw();
  return true;
}

void SdlPlatform::window_set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_.get(), title.c_str());
}

void SdlPlatform::window_set_client_size(int32_t width, int32_t height) {
  client_w_ = std::max(1, width);
  client_h_ = std::max(1, height);
  fit_window();
  redraw();
}

void SdlPlatform::fit_window() {
  // In full screen this sets the size the window gets back when it leaves full screen.
  if (!window_) return;
  SDL_SetWindowSize(window_.get(), client_w_, client_h_ + (menu_.empty() ? 0 : kMenuStripHeight));
}

bool SdlPlatform::fullscreen_now() const {
  return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlPlatform::strip_visible() const {
  return imgui_ && !menu_.empty() && (!fullscreen_now() || strip_revealed_ || menu_open_);
}

int32_t SdlPlatform::strip_pixels() const {
  if (!renderer_ || menu_.empty() || fullscreen_now()) return 0;
  int ww = 0;
  int wh = 0;
  int ow = 0;
  int oh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
  if (wh <= 0) return kMenuStripHeight;
  return static_cast<int32_t>(int64_t{kMenuStripHeight} * oh / wh);
}

bool SdlPlatform::window_set_fullscreen(bool fullscreen, const DisplayMode* mode) {
  if (!window_) return false;
  uint32_t flags = 0;
  if (fullscreen && mode) {
    // The display mode itself changes: the picture fills it at its own size.
    SDL_DisplayMode wanted{};
    wanted.w = mode->width;
    wanted.h = mode->height;
    wanted.refresh_rate = mode->refresh;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(display, &wanted, &closest) ||
        SDL_SetWindowDisplayMode(window_.get(), &closest) != 0) {
      report("cannot use the display mode");
      return false;
    }
    flags = SDL_WINDOW_FULLSCREEN;
  } else if (fullscreen) {
    flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  const bool ok = SDL_SetWindowFullscreen(window_.get(), flags) == 0;
  if (!ok) report("cannot change full screen");
  // Full screen starts with the strip hidden.
  strip_revealed_ = false;
  redraw();
  return ok;
}

std::vector<DisplayMode> SdlPlatform::display_modes() {
  std::vector<DisplayMode> out;
  if (!session_.active) return out;
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_.get())) : 0;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
    out.push_back({m.w, m.h, m.refresh_rate, static_cast<int32_t>(SDL_BITSPERPIXEL(m.format))});
  }
  return out;
}

void SdlPlatform::window_set_cursor(CursorShape shape) {
  if (!session_.active) return;
  cursor_ = shape;
  if (shape == CursorShape::kHidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  static constexpr SDL_SystemCursor kSystem[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                 SDL_SYSTEM_CURSOR_WAIT};
  const size_t index = static_cast<size_t>(shape);
  if (!cursors_[index]) cursors_[index].reset(SDL_CreateSystemCursor(kSystem[index]));
  SDL_SetCursor(cursors_[index] ? cursors_[index].get() : SDL_GetDefaultCursor());
  SDL_ShowCursor(SDL_ENABLE);
}

void SdlPlatform::window_to_front() {
  if (window_) SDL_RaiseWindow(window_.get());
}

void SdlPlatform::window_accept_drops(bool accept) {
  // SDL tells the window system that the window takes drops while either kind of drop event is
  // wanted, so both are switched together; dropped texts are never used.
  SDL_EventState(SDL_DROPFILE, accept ? SDL_ENABLE : SDL_DISABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
}

int32_t SdlPlatform::picture_width() const { return texture_w_ > 0 ? texture_w_ : client_w_; }
int32_t SdlPlatform::picture_height() const { return texture_h_ > 0 ? texture_h_ : client_h_; }

Rect SdlPlatform::picture_dest() const {
  if (!renderer_) return {};
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  const int32_t top = std::min(strip_pixels(), h);
  Rect r = picture_rect(scale_, w, h - top, picture_width(), picture_height());
  r.y += top;
  return r;
}

void SdlPlatform::present(const FrameView& frame, std::span<const Rect> damaged) {
  if (!renderer_ || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  bool whole = damaged.empty();
  if (!texture_ || texture_w_ != frame.width || texture_h_ != frame.height) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_BGR24,
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
    if (!texture_) {
      report("cannot make the frame texture");
      texture_w_ = 0;
      texture_h_ = 0;
      return;
    }
    texture_w_ = frame.width;
    texture_h_ = frame.height;
    // A new texture holds nothing yet, whatever the engine says has changed.
    whole = true;
  }
  if (whole) {
    SDL_UpdateTexture(texture_.get(), nullptr, frame.pixels, frame.stride);
  } else {
    for (const Rect& d : damaged) {
      const int32_t x0 = std::max(0, d.x);
      const int32_t y0 = std::max(0, d.y);
      const int32_t x1 = std::min(frame.width, d.x + d.w);
      const int32_t y1 = std::min(frame.height, d.y + d.h);
      if (x0 >= x1 || y0 >= y1) continue;
      const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
      const uint8_t* first = frame.pixels + static_cast<size_t>(y0) * frame.stride + x0 * 3;
      SDL_UpdateTexture(texture_.get(), &r, first, frame.stride);
    }
  }
  show_pending_ = true;
  show_when_due();
}

void SdlPlatform::show_when_due() {
  if (!show_pending_ || !renderer_) return;
  int refresh = 0;
  SDL_DisplayMode mode{};
  if (window_ && SDL_GetWindowDisplayMode(window_.get(), &mode) == 0) refresh = mode.refresh_rate;
  if (refresh <= 0) refresh = 60;
  const uint32_t now = SDL_GetTicks();
  if (!options_.every_frame && now - last_show_ms_ < static_cast<uint32_t>(1000 / refresh)) return;
  last_show_ms_ = now;
  show_pending_ = false;
  draw();
  SDL_RenderPresent(renderer_.get());
}

void SdlPlatform::draw() {
  SDL_Renderer* r = renderer_.get();
  SDL_SetRenderDrawColor(r, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(r);
  if (texture_) {
    const Rect d = picture_dest();
    // Whole multiples stay sharp; anything else is smoothed so that pixels do not vary in width.
    const bool exact = d.w % texture_w_ == 0 && d.h % texture_h_ == 0;
    SDL_SetTextureScaleMode(texture_.get(), exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect dest{d.x, d.y, d.w, d.h};
    SDL_RenderCopy(r, texture_.get(), nullptr, &dest);
  }
  if (!imgui_) return;
  // A box, a form or an open menu made its own frame; otherwise the strip is drawn as it stands,
  // without the pointer, which belongs to the game outside the menu loop.
  const bool strip = strip_visible();
  if (!box_open_ && !menu_open_ && strip) {
    imgui_->forget_mouse();
    imgui_->begin_frame();
    show_menu_bar(menu_, false, &menu_spots_);
    imgui_->end_frame();
  }
  if (box_open_ || menu_open_ || window_form_ || strip) imgui_->draw();
}

void SdlPlatform::redraw() {
  if (!renderer_) return;
  draw();
  SDL_RenderPresent(renderer_.get());
}

bool SdlPlatform::read_back(std::vector<uint8_t>& bgr, int& w, int& h) {
  if (!renderer_) return false;
  // The back buffer is undefined after a present, so draw the picture again before reading it.
  draw();
  w = 0;
  h = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
  bgr.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
  const bool ok =
      SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_BGR24, bgr.data(), w * 3) == 0;
  SDL_RenderPresent(renderer_.get());
  return ok;
}

// ---- Status window ------------------------------------------------------------------------

void SdlPlatform::status_show(const std::string& caption, const std::string&) {
  if (!session_.active) return;
  if (!status_) {
    status_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   320, 64, SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY));
    if (!status_) {
      report("cannot show the status window");
      return;
    }
    status_id_ = SDL_GetWindowID(status_.get());
  } else {
    SDL_SetWindowTitle(status_.get(), caption.c_str());
  }
  paint_status();
}

void SdlPlatform::status_close() {
  status_.reset();
  status_id_ = 0;
}

void SdlPlatform::paint_status() {
  SDL_Surface* surface = SDL_GetWindowSurface(status_.get());
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
  SDL_UpdateWindowSurface(status_.get());
}

// ---- Events -------------------------------------------------------------------------------

void SdlPlatform::pump_events() {
  if (!session_.active) return;
  bool closed = false;
  bool stale = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e, closed, stale);
  if (stale) {
    redraw();
    show_pending_ = false;
  }
  show_when_due();
}

bool SdlPlatform::poll_event(Event& out) {
  if (ready_.empty()) pump_events();
  if (ready_.empty()) return false;
  out = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

bool SdlPlatform::to_client(int32_t x, int32_t y, Event& e) const {
  if (!window_ || !renderer_) {
    e.x = x;
    e.y = y;
    return true;
  }
  int ww = 0;
  int wh = 0;
  int ow = 0;
  int oh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
  // On a high-density display the renderer has more pixels than the window has points.
  if (ww > 0 && wh > 0 && (ww != ow || wh != oh)) {
    x = static_cast<int32_t>((2 * int64_t{x} + 1) * ow / (2 * int64_t{ww}));
    y = static_cast<int32_t>((2 * int64_t{y} + 1) * oh / (2 * int64_t{wh}));
  }
  const PicturePoint p = output_to_picture(picture_dest(), picture_width(), picture_height(), x, y);
  e.x = p.x;
  e.y = p.y;
  return p.inside;
}

void SdlPlatform::translate(const SDL_Event& s, bool& closed, bool& stale) {
  Event e;
  e.time = event_time(s.common.timestamp);
  auto push = [&](EventType type) {
    e.type = type;
    ready_.push_back(std::move(e));
  };
  // The status window takes no part in the game's input.
  auto from_status = [&](uint32_t window_id) { return status_id_ != 0 && window_id == status_id_; };

  switch (s.type) {
    case SDL_QUIT:
      // A quit of its own is a signal to end; one that follows a window's close (SDL may send
      // both) is that close.
      if (!closed) push(EventType::kQuit);
      closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (from_status(s.window.windowID)) {
        if (s.window.event == SDL_WINDOWEVENT_EXPOSED) paint_status();
        break;
      }
      if (s.window.windowID != window_id_) break;
      switch (s.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (!closed) push(EventType::kClose);
          closed = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          e.focused = s.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          push(EventType::kFocus);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          stale = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (from_status(s.key.windowID)) break;
      if (!menu_.empty() && imgui_ && s.type == SDL_KEYDOWN && s.key.keysym.sym == SDLK_F10) {
        // F10 is the menu's key, as on Windows, not the game's.
        alt_alone_ = false;
        menu_loop(nullptr, true);
        break;
      }
      if (s.key.keysym.sym == SDLK_LALT || s.key.keysym.sym == SDLK_RALT) {
        // Alt pressed and let go alone opens the menu; with another key it is that key's.
        if (s.type == SDL_KEYDOWN && !s.key.repeat) alt_alone_ = true;
        if (s.type == SDL_KEYUP && alt_alone_ && !menu_.empty() && imgui_) {
          alt_alone_ = false;
          menu_loop(nullptr, true);
        }
      } else if (s.type == SDL_KEYDOWN) {
        alt_alone_ = false;
      }
      e.key = virtual_key_from_sdl(s.key.keysym.sym, s.key.keysym.scancode,
                                   (s.key.keysym.mod & KMOD_NUM) != 0);
      e.alt = (s.key.keysym.mod & KMOD_ALT) != 0;
      // Held keys repeat their key-down as on Windows.
      if (e.key != 0) push(s.type == SDL_KEYDOWN ? EventType::kKeyDown : EventType::kKeyUp);
      break;
    case SDL_MOUSEMOTION:
      if (from_status(s.motion.windowID)) break;
      // In full screen the strip shows while the pointer is at the top edge, and goes when the
      // pointer leaves it.
      if (fullscreen_now() && !menu_.empty()) {
        const bool reveal = strip_revealed_ ? s.motion.y < kMenuStripHeight : s.motion.y < 4;
        if (reveal != strip_revealed_) {
          strip_revealed_ = reveal;
          stale = true;
        }
      }
      to_client(s.motion.x, s.motion.y, e);
      push(EventType::kMouseMove);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (from_status(s.button.windowID)) break;
      const auto button = mouse_button(s.button.button);
      if (!button) break;
      e.button = *button;
      alt_alone_ = false;
      // A press on the strip opens the menu; the game does not see it.
      if (s.type == SDL_MOUSEBUTTONDOWN && strip_visible() && s.button.y < kMenuStripHeight) {
        menu_loop(&s, false);
        break;
      }
      const bool inside = to_client(s.button.x, s.button.y, e);
      const uint32_t bit = button_bit(*button);
      // A press on the bars around the picture is not a click in the game, and a release
      // counts only after a press the engine saw.
      if (s.type == SDL_MOUSEBUTTONDOWN) {
        if (!inside) break;
        buttons_down_ |= bit;
        push(EventType::kMouseDown);
      } else if (buttons_down_ & bit) {
        buttons_down_ &= ~bit;
        push(EventType::kMouseUp);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (from_status(s.wheel.windowID)) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
      float amount = s.wheel.preciseY;
#else
      float amount = static_cast<float>(s.wheel.y);
#endif
      if (s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
      // Touchpads scroll in fractions of a notch; the engine counts whole notches.
      wheel_rest_ += amount * kWheelNotch;
      const int32_t notches = static_cast<int32_t>(wheel_rest_ / kWheelNotch);
      if (notches == 0) break;
      wheel_rest_ -= static_cast<float>(notches * kWheelNotch);
      e.wheel = notches * kWheelNotch;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      to_client(s.wheel.mouseX, s.wheel.mouseY, e);
#endif
      push(EventType::kWheel);
      break;
    }
    case SDL_DROPBEGIN:
      dropping_.clear();
      break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: {
      const SdlString owned(s.drop.file);
      if (s.type == SDL_DROPFILE && owned) dropping_.emplace_back(owned.get());
      break;
    }
    case SDL_DROPCOMPLETE:
      if (dropping_.empty()) break;
      e.files = std::move(dropping_);
      dropping_.clear();
      push(EventType::kDropFiles);
      break;
    default:
      break;
  }
}

// ---- Menus --------------------------------------------------------------------------------

void SdlPlatform::menu_set(const std::vector<MenuItem>& bar) {
  const bool had_strip = !menu_.empty();
  menu_ = bar;
  if (had_strip != !menu_.empty()) fit_window();
  redraw();
}

// A loop of its own, as a window menu runs one: the engine waits inside pump_events while the
// window goes on painting the last frame with the menu over it.
void SdlPlatform::menu_loop(const SDL_Event* trigger, bool open_first) {
  if (!imgui_ || menu_.empty()) return;
  menu_open_ = true;
  imgui_->sync_mouse();
  imgui_->set_keyboard_navigation(true);
  if (trigger) imgui_->process_event(*trigger);
  std::optional<int32_t> chosen;
  bool open = open_first;
  int frames = 0;
  int settle = kSettleFrames;
  for (;;) {
    imgui_->begin_frame();
    const MenuBarFrame frame = show_menu_bar(menu_, open, &menu_spots_);
    imgui_->end_frame();
    open = false;
    ++frames;
    if (frame.command) {
      chosen = frame.command;
      break;
    }
    // Closed: no menu open and the press that opened or closed one is over.
    if (!frame.menu_open && frames > kSettleFrames && !imgui_->buttons_held()) break;
    redraw();
    SDL_Event e;
    if (settle > 0) {
      --settle;
      if (!SDL_PollEvent(&e)) continue;
    } else {
      if (box_hook_) box_hook_();
      if (options_.exit_after_ms && now_ms() - started_ms_ >= *options_.exit_after_ms) {
        exit_process(124);
      }
      if (!SDL_WaitEventTimeout(&e, kBoxIdleMs)) continue;
    }
    settle = kSettleFrames;
    bool closed = false;
    bool stay = true;
    // ImGui sees keys only as held at each frame: a key's release waits for a frame after its
    // press, or a quick press would be lost.
    bool key_pressed = false;
    do {
      stay = menu_event(e, closed) && stay;
      key_pressed = e.type == SDL_KEYDOWN;
    } while (!key_pressed && SDL_PollEvent(&e));
    if (!stay) break;
  }
  imgui_->set_keyboard_navigation(false);
  menu_open_ = false;
  menu_spots_.clear();
  if (fullscreen_now()) {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    strip_revealed_ = y < kMenuStripHeight;
  }
  if (chosen) {
    Event e;
    e.type = EventType::kMenuCommand;
    e.command = *chosen;
    e.time = now_ms();
    ready_.push_back(std::move(e));
  }
  // ImGui showed its own pointer over the menu; the engine's comes back, hidden or not.
  if (cursor_) window_set_cursor(*cursor_);
  redraw();
}

bool SdlPlatform::menu_event(const SDL_Event& e, bool& closed) {
  // As under a box, releases still reach the engine; nothing else of the input does.
  bool stale = false;
  switch (e.type) {
    case SDL_QUIT:
      translate(e, closed, stale);
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != window_id_) {
        if (status_id_ != 0 && e.window.windowID == status_id_ &&
            e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          paint_status();
        }
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_CLOSE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        translate(e, closed, stale);
        return false;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) translate(e, closed, stale);
      imgui_->process_event(e);
      return true;
    case SDL_KEYDOWN:
      if (status_id_ != 0 && e.key.windowID == status_id_) return true;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_F10) return false;
      imgui_->process_event(as_menu_key(e));
      return true;
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONUP:
      imgui_->process_event(as_menu_key(e));
      translate(e, closed, stale);
      return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      imgui_->process_event(e);
      return true;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: {
      const SdlString owned(e.drop.file);
      return true;
    }
    default:
      return true;
  }
}

void SdlPlatform::menu_check(int32_t command, bool checked) {
  if (MenuItem* item = find_menu_item(menu_, command)) item->checked = checked;
}

void SdlPlatform::menu_enable(int32_t command, bool enabled) {
  if (MenuItem* item = find_menu_item(menu_, command)) item->enabled = enabled;
}

// ---- Message boxes and clipboard ----------------------------------------------------------

BoxAnswer SdlPlatform::message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                                   const std::string& text) {
  const std::vector<BoxChoice> choices = box_choices(buttons);
  // SDL's own boxes cannot show Japanese under X11 without the right fonts; the window's can.
  if (imgui_ && !box_open_) return window_box(kind, choices, caption, text);
  return system_box(kind, choices, caption, text);
}

BoxAnswer SdlPlatform::system_box(BoxKind kind, std::span<const BoxChoice> choices,
                                  const std::string& caption, const std::string& text) {
  const BoxAnswer on_escape = choices.back().answer;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < choices.size(); ++i) {
    uint32_t flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == choices.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, static_cast<int>(choices[i].answer), choices[i].label});
  }
  SDL_MessageBoxData box{};
  box.flags = box_flags(kind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = window_.get();
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    // Nobody can answer; keep the message and take the answer of a dismissed box.
    report("cannot show a message box");
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return on_escape;
  }
  for (const BoxChoice& choice : choices) {
    if (static_cast<int>(choice.answer) == chosen) return choice.answer;
  }
  return on_escape;  // closed with the window's close button
}

// The engine waits inside message_box while the window goes on painting the last frame with the
// box over it.
BoxAnswer SdlPlatform::window_box(BoxKind kind, std::span<const BoxChoice> choices,
                                  const std::string& caption, const std::string& text) {
  const BoxContent content{kind, choices, caption, text};
  box_layout_ = {};
  std::optional<BoxAnswer> request;
  std::optional<BoxAnswer> answer;
  modal_loop(
      [&](std::optional<ModalKey> key) {
        if (key && !request) {
          request = *key == ModalKey::kDefault ? choices.front().answer : choices.back().answer;
        }
        show_window_form();
        answer = show_message_box(content, request, &box_layout_);
        return answer.has_value();
      },
      box_hook_waiting());
  box_layout_ = {};
  return *answer;
}

int32_t SdlPlatform::run_form(FormDesc& form, FormPlacement placement,
                              const std::function<bool()>& waiting) {
  if (placement == FormPlacement::kWindow) {
    const int32_t w = std::max(1, form_pixels(form.width));
    const int32_t h = std::max(1, form_pixels(form.height));
    if (!window_ || client_w_ != w || client_h_ != h) {
      WindowDesc desc;
      desc.title = form.title;
      desc.client_width = w;
      desc.client_height = h;
      if (!window_create(desc)) return form.cancel_id;
    } else {
      window_set_title(form.title);
    }
    // The controls sit at fixed places over the picture, which a larger window would scale.
    SDL_SetWindowResizable(window_.get(), SDL_FALSE);
    window_form_ = form;
    const std::vector<uint8_t> frame = form_background(form);
    present({frame.data(), w, h, w * 3}, {});
  }
  if (!imgui_ || !window_) {
    std::fprintf(stderr, "vostel: cannot draw the dialog \"%s\"\n", form.title.c_str());
    return form.cancel_id;
  }
  form_layout_ = {};
  std::optional<int32_t> answer;
  modal_loop(
      [&](std::optional<ModalKey> key) {
        if (placement == FormPlacement::kWindow) {
          answer = show_form(*window_form_, placement, true, key, &form_layout_);
        } else {
          show_window_form();
          answer = show_form(form, placement, true, key, &form_layout_);
        }
        return answer.has_value();
      },
      waiting);
  if (placement == FormPlacement::kWindow) form.controls = window_form_->controls;
  form_layout_ = {};
  return *answer;
}

void SdlPlatform::show_window_form() {
  if (window_form_) show_form(*window_form_, FormPlacement::kWindow, false, std::nullopt, nullptr);
}

void SdlPlatform::modal_loop(const std::function<bool(std::optional<ModalKey>)>& frame,
                             const std::function<bool()>& waiting) {
  SDL_Window* window = window_.get();
  // The player could not answer a box in a window that is not shown.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
  box_open_ = true;
  imgui_->sync_mouse();
  std::optional<ModalKey> key;
  int settle = kSettleFrames;
  for (;;) {
    imgui_->begin_frame();
    // The strip stays in its place under the box.
    if (strip_visible()) show_menu_bar(menu_, false, nullptr);
    const bool done = frame(key);
    // A key is told once: a box keeps the first it heard, a form or chooser acts on it at once.
    key.reset();
    imgui_->end_frame();
    if (done) break;
    redraw();
    SDL_Event e;
    if (settle > 0) {
      --settle;
      if (!SDL_PollEvent(&e)) continue;
    } else {
      if (waiting && waiting() && !key) {
        key = ModalKey::kDismiss;
        continue;
      }
      if (options_.exit_after_ms && now_ms() - started_ms_ >= *options_.exit_after_ms) {
        exit_process(124);
      }
      if (!SDL_WaitEventTimeout(&e, kBoxIdleMs)) continue;
    }
    // Whatever the events change shows after the frames ImGui needs to take it in.
    settle = kSettleFrames;
    bool closed = false;
    do {
      if (const auto given = modal_event(e, closed); given && !key) key = given;
    } while (SDL_PollEvent(&e));
  }
  box_open_ = false;
  // The last frame held the box; what stays under it is drawn once more without it.
  if (window_form_) {
    imgui_->begin_frame();
    show_window_form();
    imgui_->end_frame();
  }
  // ImGui showed its own pointer over the box; the engine's comes back, hidden or not.
  if (cursor_) window_set_cursor(*cursor_);
  redraw();
}

// A settings dialog waits as a message box does, over the game's last picture; what the player
// changes reaches the caller at once through on_change (a volume is heard while its slider moves).
int32_t SdlPlatform::run_dialog(DialogDesc& dialog) {
  if (!imgui_ || !window_ || box_open_) {
    std::fprintf(stderr, "vostel: cannot draw the dialog %s\n", dialog.name.c_str());
    return kDialogCancel;
  }
  imgui_->want_dialog_font();
  form_layout_ = {};
  DialogView view(renderer_.get());
  // Edit fields take typed text; nothing else in the game window does.
  SDL_StartTextInput();
  std::optional<int32_t> answer;
  modal_loop(
      [&](std::optional<ModalKey> key) {
        show_window_form();
        answer = view.show(dialog, imgui_->dialog_font(), key, &form_layout_);
        return answer.has_value();
      },
      box_hook_waiting());
  SDL_StopTextInput();
  form_layout_ = {};
  return *answer;
}

std::function<bool()> SdlPlatform::box_hook_waiting() {
  return [this] {
    if (box_hook_) box_hook_();
    return false;
  };
}

void SdlPlatform::window_set_topmost(bool topmost) {
  if (window_) SDL_SetWindowAlwaysOnTop(window_.get(), topmost ? SDL_TRUE : SDL_FALSE);
}

// The chooser waits as a message box does: its own loop, the window painting the last frame
// under it, the player's input going to it alone.
std::optional<std::string> SdlPlatform::file_dialog(const FileDialogDesc& desc) {
  if (!imgui_ || !window_ || box_open_) return std::nullopt;
  FileChooser chooser = file_chooser_open(desc);
  SDL_StartTextInput();
  // Return confirms the name typed so far; Escape and closing the window cancel.
  bool cancel = false;
  std::optional<FileChoice> answer;
  modal_loop(
      [&](std::optional<ModalKey> key) {
        if (key == ModalKey::kDismiss) cancel = true;
        const bool confirm = key == ModalKey::kDefault;
        answer = show_file_chooser(chooser, cancel, confirm);
        return answer.has_value();
      },
      box_hook_waiting());
  SDL_StopTextInput();
  return answer->path;
}

std::optional<ModalKey> SdlPlatform::modal_event(const SDL_Event& e, bool& closed) {
  // Releases still reach the engine, so that it does not hold on to a key or button it saw
  // pressed before the box; nothing else of the player's input does while the box is open.
  bool stale = false;
  switch (e.type) {
    case SDL_QUIT:
      // Closing the window brings a quit along, which the box has answered already. A quit of
      // its own is a signal to end: the engine hears it once the box is gone.
      translate(e, closed, stale);
      return ModalKey::kDismiss;
    case SDL_WINDOWEVENT:
      if (status_id_ != 0 && e.window.windowID == status_id_) {
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) paint_status();
        return std::nullopt;
      }
      if (e.window.windowID != window_id_) return std::nullopt;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed = true;
        return ModalKey::kDismiss;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
          e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        translate(e, closed, stale);
      }
      imgui_->process_event(e);
      return std::nullopt;
    case SDL_KEYDOWN:
      if (status_id_ != 0 && e.key.windowID == status_id_) return std::nullopt;
      imgui_->process_event(e);
      // A key held since before the box repeats; only a fresh press answers.
      if (e.key.repeat) return std::nullopt;
      switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          return ModalKey::kDefault;
        case SDLK_ESCAPE:
          return ModalKey::kDismiss;
        default:
          return std::nullopt;
      }
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONUP:
      imgui_->process_event(e);
      translate(e, closed, stale);
      return std::nullopt;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      imgui_->process_event(e);
      return std::nullopt;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: {
      // A window under a box takes no drops; the name is SDL's to free all the same.
      const SdlString owned(e.drop.file);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void SdlPlatform::clipboard_set_text(const std::string& text) {
  if (session_.active && SDL_SetClipboardText(text.c_str()) != 0)
    report("cannot set the clipboard");
}

std::string SdlPlatform::clipboard_text() {
  if (!session_.active) return {};
  const SdlString text(SDL_GetClipboardText());
  return text ? std::string(text.get()) : std::string();
}

// ---- Process ------------------------------------------------------------------------------

// ---- Audio ------------------------------------------------------------------------------

AudioDevice* SdlPlatform::audio_open() {
  if (!audio_) {
    if (options_.mute) {
      VirtualAudioOptions silent;
      silent.mute = true;
      audio_ = std::make_unique<VirtualAudioDevice>([this] { return now_ms(); }, silent);
    } else {
      audio_ = SdlAudioDevice::open();
    }
  }
  return audio_.get();
}

void SdlPlatform::audio_close() { audio_.reset(); }

std::unique_ptr<WorkerThread> SdlPlatform::worker_start(uint32_t period_ms,
                                                        std::function<void()> work) {
  return real_worker_start(period_ms, std::move(work));
}

void SdlPlatform::exit_process(int code) {
  // The audio device stays: the sound thread may be inside it until the process ends.
  shutdown();
  std::fflush(nullptr);
  std::_Exit(code & 0xFF);
}

}  // namespace vostel
