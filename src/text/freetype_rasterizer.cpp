/*
 * Finds font files through fontconfig and rasterises glyphs with FreeType for the engine's glyph
 * renderer. A face name is resolved in order: the exact family, then the alias table, then the two
 * fallback families, then whatever fontconfig matches for Japanese sans-serif. select resolves the
 * face, keeps the open FreeType face when file and index are unchanged, and sets the pixel size
 * and ascender. extent and draw then load characters from that face, converting each Shift-JIS
 * code to Unicode first; before any successful select they return 0 or draw nothing.
 */
#include "text/freetype_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "common/encoding.h"
#include "common/sjis.h"

namespace vostel {
namespace {

// The engine's face names and the free faces that stand in for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kAliases{{
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
}};
// Which of the engine's faces are proportional (the rest are fixed pitch).
bool alias_proportional(std::string_view face) {
  // "ＭＳ ＵＩ Gothic" counts as proportional through "ＵＩ", and "ＭＳ 明朝" as fixed pitch.
  return face.find("Ｐ") != std::string_view::npos || face.find("UI") != std::string_view::npos ||
         face.find("ＵＩ") != std::string_view::npos;
}
// Tried in this order, only after the exact name and the aliases have found nothing.
constexpr std::array<std::string_view, 2> kFallbacks{"VL Gothic", "IPAGothic"};

// The first font file whose family is exactly this name.
std::pair<std::string, int> family_file(FcConfig* config, std::string_view family) {
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  std::pair<std::string, int> found{"", 0};
  // The loop stops at the first listed font that has a file; with none, the result is an empty
  // file and index 0.
  for (int i = 0; fonts && i < fonts->nfont && found.first.empty(); ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      found = {reinterpret_cast<const char*>(file), index};
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Whatever fontconfig offers for Japanese text.
std::pair<std::string, int> any_japanese_file(FcConfig* config) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  // Both substitution steps run before the match, so configured and default rules apply; the
  // result may still be empty.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::pair<std::string, int> found{"", 0};
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    found = {reinterpret_cast<const char*>(file), index};
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// The Unicode scalar of a character code (single byte, or second x 256 + first).
uint32_t code_to_unicode(uint16_t code) {
  // The low byte is the first byte: lead 0x82 with trail 0xA0 is code 0xA082, pushed as 0x82 then
  // 0xA0.
  std::string bytes;
  bytes += static_cast<char>(code & 0xFF);
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  const std::string utf8 = cp932_to_utf8_lossy(bytes);
  // A code that converts to nothing gives 0.
  if (utf8.empty()) return 0;
  const auto b0 = static_cast<uint8_t>(utf8[0]);
  if (b0 < 0x80) return b0;
  // The lead byte gives the length and the mask keeps its payload bits: a length of 3 keeps 0xFF
  // >> 4 = 0x0F. The loop also stops at the string's end.
  const int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  uint32_t cp = b0 & (0xFF >> (len + 1));
  for (int i = 1; i < len && i < static_cast<int>(utf8.size()); ++i) {
    cp = (cp << 6) | (static_cast<uint8_t>(utf8[static_cast<size_t>(i)]) & 0x3F);
  }
  return cp;
}

// The file of a face as the game names it: itself, else the face standing in for it, else a
// fallback.
std::pair<std::string, int> resolve_face(FcConfig* config, const std::string& face_sjis) {
  // Without a configuration no file is found, so select opens no face.
  if (!config) return {"", 0};
  const std::string name = cp932_to_utf8_lossy(face_sjis);
  std::pair<std::string, int> found = family_file(config, name);
  // An alias is tried only while nothing is found and the UTF-8 name equals its entry exactly.
  for (const auto& [from, to] : kAliases) {
    if (found.first.empty() && name == from) found = family_file(config, to);
  }
  for (const std::string_view fallback : kFallbacks) {
    if (found.first.empty()) found = family_file(config, fallback);
  }
  if (found.first.empty()) found = any_japanese_file(config);
  return found;
}

}  // namespace

struct FreeTypeRasterizer::Impl {
  // fontconfig's own configuration, read at the first use: an engine that draws no text pays
  // nothing, and nothing of it outlives the engine.
  FcConfig* config_ = nullptr;
  bool config_read = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  // Starting at -1 makes the first select differ from any found index, so it always tries to open
  // a face.
  int index = -1;
  FontRequest request;
  // In whole pixels; 0 whenever no face or no size is set.
  int32_t ascender = 0;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (config_) FcConfigDestroy(config_);
  }

  FcConfig* config() {
    if (!config_read) {
      // Set before loading, so a configuration that fails to load is not retried on every call.
      config_read = true;
      config_ = FcInitLoadConfigAndFonts();
    }
    return config_;
  }

  bool load(uint16_t code, FT_Int32 flags) {
    // Fails when no face is open or the character cannot be loaded; the mono target hints the
    // glyph for one-bit output.
    return face && FT_Load_Char(face, code_to_unicode(code), flags | FT_LOAD_TARGET_MONO) == 0;
  }
};

namespace {

// A family's name as the player sees it: its Japanese name when it has one, else its first
// that Shift-JIS can hold; empty when none can.
std::string family_name_sjis(FcPattern* font) {
  std::string first;
  FcChar8* name = nullptr;
  // Family names are walked by index until fontconfig has no more; names Shift-JIS cannot hold are
  // skipped.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const std::optional<std::string> sjis_name = utf8_to_cp932(reinterpret_cast<const char*>(name));
    if (!sjis_name || sjis_name->empty()) continue;
    FcChar8* lang = nullptr;
    if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
      // A name tagged "ja" wins at once; otherwise the first name that converts is kept.
      return *sjis_name;
    }
    if (first.empty()) first = *sjis_name;
  }
  return first;
}

}  // namespace

std::vector<std::string> FreeTypeRasterizer::japanese_families(bool proportional) {
  std::vector<std::string> names;
  FcConfig* config = impl_->config();
  if (!config) return names;
  for (const auto& [from, to] : kAliases) {
    // Only the full-width spellings, as a Japanese desktop lists them.
    if (static_cast<uint8_t>(from[0]) < 0x80 || alias_proportional(from) != proportional) continue;
    // An engine name is offered only when the face standing in for it is installed.
    if (!family_file(config, to).first.empty()) names.push_back(utf8_to_cp932_lossy(from));
  }
  // The count of engine names, so that the sort below leaves them ahead of the installed families.
  const size_t aliases = names.size();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
  FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    // A font without a spacing value counts as proportional.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
    // Dual-width faces (half-width Latin, full-width kana) are the fixed-pitch Japanese ones.
    if ((spacing >= FC_DUAL) == proportional) continue;
    std::string name = family_name_sjis(fonts->fonts[i]);
    // Unnamed families and names starting with '@' are left out.
    if (!name.empty() && name[0] != '@') names.push_back(std::move(name));
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(names.begin() + static_cast<std::ptrdiff_t>(aliases), names.end());
  std::vector<std::string> unique;
  // Duplicates are dropped case-insensitively and the first occurrence is kept, so an engine
  // spelling wins over a later equal name.
  for (std::string& n : names) {
    const bool seen = std::any_of(unique.begin(), unique.end(),
                                  [&](const std::string& u) { return sjis_equal_nocase(u, n); });
    if (!seen) unique.push_back(std::move(n));
  }
  return unique;
}

FreeTypeRasterizer::FreeTypeRasterizer() : impl_(std::make_unique<Impl>()) {}

FreeTypeRasterizer::~FreeTypeRasterizer() = default;

bool FreeTypeRasterizer::add_font_file(const std::string& host_path) {
  FcConfig* config = impl_->config();
  // Loads the configuration first if needed; false when there is none or fontconfig refuses the
  // file.
  return config && FcConfigAppFontAddFile(
                       config, reinterpret_cast<const FcChar8*>(host_path.c_str())) == FcTrue;
}

std::string FreeTypeRasterizer::face_file(const std::string& face_sjis) {
  return resolve_face(impl_->config(), face_sjis).first;
}

void FreeTypeRasterizer::select(const FontRequest& request) {
  Impl& m = *impl_;
  m.request = request;
  const std::pair<std::string, int> found = resolve_face(m.config(), request.face);
  // The library is initialised once and reused for every face.
  if (!m.library) FT_Init_FreeType(&m.library);
  // The face is reopened only when the file or the index changes; a failed open leaves it null.
  if (found.first != m.file || found.second != m.index) {
    if (m.face) FT_Done_Face(m.face);
    m.face = nullptr;
    m.file = found.first;
    m.index = found.second;
    if (!m.library || m.file.empty() ||
        FT_New_Face(m.library, m.file.c_str(), m.index, &m.face) != 0) {
      m.face = nullptr;
    }
  }
  // Reset here so that a select without a usable face or height leaves 0.
  m.ascender = 0;
  // A height of 0 or less keeps the face open but sets no size.
  if (!m.face || request.height <= 0) return;
  // The em is the requested height; the width of a full-width character twice the average.
  const auto em_x = static_cast<FT_UInt>(std::max(2 * request.width, 1));
  FT_Set_Pixel_Sizes(m.face, em_x, static_cast<FT_UInt>(request.height));
  // FreeType metrics are 26.6 fixed point, so >> 6 gives whole pixels.
  m.ascender = static_cast<int32_t>(m.face->size->metrics.ascender >> 6);
}

int32_t FreeTypeRasterizer::extent(uint16_t code) {
  if (!impl_->load(code, FT_LOAD_DEFAULT)) return 0;
  // Adding 32 before the shift rounds the 26.6 advance to the nearest pixel; a character that
  // cannot be loaded measures 0.
  return static_cast<int32_t>((impl_->face->glyph->advance.x + 32) >> 6);
}

void FreeTypeRasterizer::draw(uint16_t code, int32_t x, int32_t y, InkPicture& out) {
  Impl& m = *impl_;
  if (!m.load(code, FT_LOAD_RENDER)) return;
  const FT_GlyphSlot slot = m.face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Only one-bit bitmaps stored top row first are drawn; others are skipped.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0) return;
  const int64_t advance = (slot->advance.x + 32) >> 6;
  // Centred alignment: the advance box is centred on x.
  const int64_t left = int64_t{x} - advance / 2 + slot->bitmap_left;
  // y is the top of the line: the ascender moves down to the baseline, and the bitmap's top rises
  // from there.
  const int64_t top = int64_t{y} + m.ascender - slot->bitmap_top;
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const int64_t py = top + r;
    if (py < 0 || py >= out.height) continue;
    const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    uint8_t* row = out.row(static_cast<int32_t>(py));
    for (unsigned c = 0; c < bitmap.width; ++c) {
      const int64_t px = left + c;
      if (px < 0 || px >= out.width) continue;
      // Ink pixels are set to 0 and the rest are left untouched; pixels outside the picture are
      // skipped.
      if (bits[c >> 3] & (0x80 >> (c & 7))) row[px] = 0;
    }
  }
}

}  // namespace vostel
