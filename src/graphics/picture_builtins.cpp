/*
 * Script built-ins that turn picture files into pages, draw them onto pages, and answer their size
 * and whether they exist. Each call builds an EnginePictures for the engine and works through its
 * image context. image_find resolves the name to a file, then image_load, image_width,
 * image_height or picture_unpack does the work. A missing or undecodable file is reported and
 * replaced by a placeholder page, so the script still gets a handle. Alpha companions that do not
 * fit are reported by kind through report_companion.
 */
#include "graphics/picture_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/engine_pictures.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "graphics/picture_unpack.h"
#include "resource/sources.h"
#include "script/builtin_rows.h"
#include "script/memory.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Carries the handle and whether it came from the file, so only a loaded picture goes on to look
// for an alpha companion.
struct Created {
  int32_t page = 0;
  bool loaded = false;  // from the file, not the placeholder
};

// page_create_file and its alpha form: the picture as a new page, or the placeholder after the
// report.
Created create_from_file(EnginePictures& p, Engine& e, const std::string& name) {
  const ImageFound found = image_find(p.context, name);
  // found.name then holds the base name, which also names the placeholder.
  if (!found.found) {
    script_errorf(e, sjis("page_create_file : ファイル[%s]が存在しません").c_str(),
                  found.name.c_str());
    return {picture_placeholder(e, found.name), false};
  }
  // A file that exists but yields no page falls back to the placeholder as well, with no further
  // report here.
  if (const int32_t page = image_load(p.context, found.name)) return {page, true};
  return {picture_placeholder(e, picture_base_name(found.name)), false};
}

// An alpha companion that cannot serve is reported with the text of the built-in.
void report_companion(Engine& e, const char* builtin, Companion what) {
  const char* text = nullptr;
  switch (what) {
    case Companion::kNotPaletted:
      text = "%s : αデータのページは８ビットで無いといけません";
      break;
    case Companion::kOtherSize:
      text = "%s : ページの大きさをそろえる必要が有ります。";
      break;
    case Companion::kPalettedPage:
      text = "%s : 転送先に8ビットは指定できません";
      break;
    case Companion::kNone:
    // kUsed means the companion was taken and kNone that there was none, so neither is reported.
    case Companion::kUsed:
      return;
  }
  script_errorf(e, sjis(text).c_str(), builtin);
}

}  // namespace

namespace builtin {

int32_t page_create_file(Engine& e, std::string_view name) {
  EnginePictures p(e);
  return create_from_file(p, e, std::string(sjis_c_text(name))).page;
}

int32_t page_create_file_withalfa(Engine& e, std::string_view text) {
  EnginePictures p(e);
  const std::string name(sjis_c_text(text));
  const Created created = create_from_file(p, e, name);
  // A placeholder never gets a companion.
  if (!created.loaded) return created.page;
  // The companion's base name is the picture's with an underscore added, so for picture B any
  // format of B_ is found.
  const ImageFound companion = image_find(p.context, picture_base_name(name) + "_");
  if (!companion.found) return created.page;
  Pages& pages = e.graphics->pages;
  const int32_t alpha = image_load(p.context, companion.name);
  Page* page = page_find(pages, created.page);
  const Page* a = page_find(pages, alpha);
  // If either page cannot be found, the picture is returned without an alpha link.
  if (!page || !a) return created.page;
  if (const Companion fit = companion_fit(*page, *a); fit != Companion::kUsed) {
    // A companion that does not fit is freed at once, forced, so it is gone even if it is
    // persistent.
    page_free(pages, alpha, true);
    report_companion(e, "page_create_file_withalfa", fit);
    return created.page;
  }
  // Marked as owned, so page_release frees the alpha page together with the picture.
  page->alpha = alpha;
  page->owns_alpha = true;
  return created.page;
}

int32_t pic_len_x(Engine& e, std::string_view name) {
  EnginePictures p(e);
  const auto file = picture_find_asking(p, e, std::string(sjis_c_text(name)),
                                        "pic_len_x : ファイル[%s]が存在しません");
  // A missing file gives 1, not 0, after picture_find_asking has reported it.
  return file ? image_width(p.context, *file) : 1;
}

int32_t pic_len_y(Engine& e, std::string_view name) {
  EnginePictures p(e);
  const auto file = picture_find_asking(p, e, std::string(sjis_c_text(name)),
                                        "pic_len_x : ファイル[%s]が存在しません");
  return file ? image_height(p.context, *file) : 1;
}

void pic_unpack(Engine& e, int32_t handle, std::string_view text, int32_t x, int32_t y) {
  Page* page = page_find(e.graphics->pages, handle);
  if (!page) {
    script_error(e, sjis("pic_unpack : ページが存在しません"));
    return;
  }
  EnginePictures p(e);
  const ImageFound found = image_find(p.context, std::string(sjis_c_text(text)));
  if (!found.found) {
    script_errorf(e, sjis("pic_unpack : ファイル[%s]が存在しません").c_str(), found.name.c_str());
    return;
  }
  // A full-colour picture into a paletted page is refused here; the other mismatches are left to
  // picture_unpack and come back as its companion result.
  if (image_is_full_colour(p.context, found.name) && page->paletted) {
    script_errorf(e, sjis("pic_unpack : ファイル[%s]を8bitページに転送しています").c_str(),
                  found.name.c_str());
    return;
  }
  const Unpacked drawn = picture_unpack(p.context, *page, found.name, x, y);
  report_companion(e, "pic_unpack", drawn.companion);
  // Only the rectangle picture_unpack reports as changed is passed on, and nothing when it reports
  // none.
  if (drawn.changed) page_changed(e, handle, *drawn.changed);
}

int32_t pic_is_exist(Engine& e, std::string_view name) {
  EnginePictures p(e);
  return image_find(p.context, std::string(sjis_c_text(name))).found ? 1 : 0;
}

}  // namespace builtin

namespace {

// The rows the interpreter finds these built-ins by, checked at compile time like the page rows.
constexpr BuiltinDef kRows[] = {
    BUILTIN(page_create_file), BUILTIN(page_create_file_withalfa),
    BUILTIN(pic_len_x),        BUILTIN(pic_len_y),
    BUILTIN(pic_unpack),       BUILTIN(pic_is_exist),
};
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> picture_builtins() { return kRows; }

}  // namespace vostel
