#include "platform/sdl/imgui_layer.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <strings.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/platform.h"

namespace vostel {
namespace {

static_assert(std::is_same_v<ImWchar, uint16_t>, "glyph ranges are kept as ImWchar");

// The face the engine's Japanese texts are set in on a Debian desktop, and where its package puts
// it when fontconfig cannot say.
constexpr char kFamily[] = "IPAGothic";
constexpr char kFallbackFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct FontFile {
  std::string path;
  int index = 0;  // the face within a collection
};

struct FcConfigDeleter {
  void operator()(FcConfig* p) const { FcConfigDestroy(p); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

// The file fontconfig picks for `query`; when `family` is given, only if the pick really is that
// family (fontconfig answers every query with some font).
FontFile match_font(FcConfig* config, const char* query, const char* family) {
  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(query)));
  if (!pattern) return {};
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, FcPatternDeleter> match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return {};
  if (family) {
    bool same = false;
    FcChar8* name = nullptr;
    for (int i = 0; !same && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
         ++i) {
      same = strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
    }
    if (!same) return {};
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  FontFile found{reinterpret_cast<const char*>(file), 0};
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
  return found;
}

bool readable(const std::string& path) {
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// IPA Gothic by name, then where its package installs it, then whatever fontconfig has for
// Japanese; an empty path when there is none.
FontFile find_japanese_font() {
  std::unique_ptr<FcConfig, FcConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (config) {
    FontFile named = match_font(config.get(), kFamily, kFamily);
    if (readable(named.path)) return named;
  }
  if (readable(kFallbackFile)) return {kFallbackFile, 0};
  if (config) {
    FontFile any = match_font(config.get(), ":lang=ja", nullptr);
    if (readable(any.path)) return any;
  }
  return {};
}

struct Iconv {
  iconv_t cd;
  explicit Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Every character a text converted from the engine's code page can hold, plus Latin-1 for host
// file names. Taken from the converter the engine itself uses, so that the NEC and IBM extensions
// (circled numbers, the rarer kanji) are there too; ImGui's own Japanese list stops at the common
// kanji.
std::vector<ImWchar> cp932_glyph_ranges() {
  ImFontGlyphRangesBuilder builder;
  static const ImWchar kLatin[] = {0x0020, 0x00FF, 0};
  builder.AddRanges(kLatin);
  Iconv conv("UTF-32LE", "CP932");
  if (!conv.ok()) {
    builder.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesJapanese());
    static const ImWchar kCjk[] = {0x4E00, 0x9FFF, 0xFF00, 0xFFEF, 0};
    builder.AddRanges(kCjk);
  } else {
    auto add = [&](const char* bytes, size_t size) {
      char* in = const_cast<char*>(bytes);
      size_t in_left = size;
      unsigned char out[4] = {};
      char* out_ptr = reinterpret_cast<char*>(out);
      size_t out_left = sizeof out;
      if (iconv(conv.cd, &in, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
        iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
        return;
      }
      if (out_left != 0) return;
      const uint32_t c = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
      if (c >= 0x20 && c <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(c));
    };
    for (int b = 0x20; b <= 0xFC; ++b) {
      const char single = static_cast<char>(b);
      add(&single, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead >= 0xA0 && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        add(pair, 2);
      }
    }
  }
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  return std::vector<ImWchar>(ranges.begin(), ranges.end());
}

int imgui_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

std::unique_ptr<ImGuiLayer> ImGuiLayer::create(SDL_Window* window, SDL_Renderer* renderer) {
  if (!window || !renderer) return nullptr;
  ImGuiContext* context = ImGui::CreateContext();
  if (!context) return nullptr;
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer(window, context));
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the layout is worth keeping between runs, and the game folder is no place for it.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 3.0f;
  style.FrameRounding = 2.0f;
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
  // A box leaves the game picture as it is, as a system box beside the window would.
  style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0);
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window)) return nullptr;
  if (!ImGui_ImplSDLRenderer_Init(renderer)) {
    ImGui_ImplSDL2_Shutdown();
    return nullptr;
  }
  return layer;
}

ImGuiLayer::ImGuiLayer(SDL_Window* window, ImGuiContext* context)
    : window_(window), context_(context) {}

ImGuiLayer::~ImGuiLayer() {
  ImGui::SetCurrentContext(context_);
  const ImGuiIO& io = ImGui::GetIO();
  if (io.BackendRendererUserData) ImGui_ImplSDLRenderer_Shutdown();
  if (io.BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

void ImGuiLayer::load_fonts() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const bool again = fonts_loaded_;
  if (again) {
    // The dialog face joins a built atlas: everything is built again, and the texture made anew
    // by the renderer's next frame.
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    atlas->Clear();
    atlas_released_ = false;
  }
  fonts_loaded_ = true;
  dialog_font_ = nullptr;
  // FreeType packs the kanji tighter than ImGui's own rasteriser, which oversamples every glyph:
  // half the atlas, built faster, and hinted strokes that stay sharp at this size.
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = 0;
  const FontFile file = find_japanese_font();
  if (!file.path.empty()) {
    glyph_ranges_ = cp932_glyph_ranges();
    ImFontConfig config;
    config.FontNo = file.index;
    auto add = [&](float size) {
      return atlas->AddFontFromFileTTF(file.path.c_str(), size, &config, glyph_ranges_.data());
    };
    if (add(kFontSize) && (!dialog_font_wanted_ || (dialog_font_ = add(kDialogFontPixels))) &&
        atlas->Build()) {
      return;
    }
    atlas->Clear();
    dialog_font_ = nullptr;
  }
  if (!again) {
    std::fprintf(stderr,
                 "vostel: no Japanese font found (IPAGothic); Japanese text shows as '?'\n");
  }
  ImFontConfig config;
  config.SizePixels = kFontSize;
  atlas->AddFontDefault(&config);
  if (dialog_font_wanted_) {
    config.SizePixels = kDialogFontPixels;
    dialog_font_ = atlas->AddFontDefault(&config);
  }
}

void ImGuiLayer::process_event(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  const uint32_t own = SDL_GetWindowID(window_);
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.windowID != own) return;
      mouse_known_ = true;
      mouse_x_ = static_cast<float>(event.motion.x);
      mouse_y_ = static_cast<float>(event.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.windowID != own) return;
      mouse_known_ = true;
      mouse_x_ = static_cast<float>(event.button.x);
      mouse_y_ = static_cast<float>(event.button.y);
      const int button = imgui_button(event.button.button);
      if (button < 0) return;
      const uint32_t bit = 1u << button;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        held_ |= bit;
        pressed_ |= bit;
      } else {
        held_ &= ~bit;
      }
      return;
    }
    case SDL_WINDOWEVENT:
      if (event.window.windowID != own) return;
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouse_known_ = false;
      break;
    default:
      break;
  }
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiLayer::sync_mouse() {
  int x = 0;
  int y = 0;
  const uint32_t buttons = SDL_GetMouseState(&x, &y);
  held_ = 0;
  pressed_ = 0;
  for (const uint8_t b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
    if (buttons & SDL_BUTTON(b)) held_ |= 1u << imgui_button(b);
  }
  if (SDL_GetMouseFocus() != window_) return;
  mouse_known_ = true;
  mouse_x_ = static_cast<float>(x);
  mouse_y_ = static_cast<float>(y);
}

void ImGuiLayer::forget_mouse() {
  mouse_known_ = false;
  held_ = 0;
  pressed_ = 0;
}

void ImGuiLayer::set_keyboard_navigation(bool on) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (on) {
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  } else {
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  }
}

void ImGuiLayer::begin_frame() {
  // The context stays current until end_frame: the caller's ImGui calls go to this layer.
  ImGui::SetCurrentContext(context_);
  // The atlas is built with the first frame, so a window that never shows ImGui never pays for
  // the kanji.
  if (!fonts_loaded_ || (dialog_font_wanted_ && !dialog_font_)) load_fonts();
  ImGui_ImplSDLRenderer_NewFrame();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (!atlas_released_ && atlas->TexID) {
    // The texture holds the glyphs now; the pixels and the font file in memory are tens of
    // megabytes nobody reads again.
    atlas_released_ = true;
    atlas->ClearTexData();
    atlas->ClearInputData();
    glyph_ranges_ = {};
  }
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = mouse_known_ ? ImVec2(mouse_x_, mouse_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 3; ++i) io.MouseDown[i] = ((held_ | pressed_) >> i & 1u) != 0;
  pressed_ = 0;
  ImGui::NewFrame();
}

void ImGuiLayer::end_frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  frame_ready_ = true;
}

void ImGuiLayer::draw() {
  if (!frame_ready_) return;
  ImGui::SetCurrentContext(context_);
  if (ImDrawData* data = ImGui::GetDrawData()) ImGui_ImplSDLRenderer_RenderDrawData(data);
}

}  // namespace vostel
