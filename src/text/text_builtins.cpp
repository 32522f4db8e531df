/*
 * Holds the script built-ins for fonts and text output, listed in the table that text_builtins()
 * hands out. Each call works on the settings returned by fontout_current: the push and pop calls
 * grow or shrink its stack, the font and colour calls change its fields, and a font change or a
 * newly opened glyph cache re-matches settings through fontout_refresh_match. fontout draws into
 * the page those settings name and moves the pen's x by the drawn advance.
 */
#include "text/text_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "graphics/graphics.h"
#include "resource/sources.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/value.h"
#include "shell/engine.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

// The destination page of the settings, or nullptr after the report.
Page* destination(Engine& e, const FontSettings& s, const char* message) {
  // An unknown page is reported through script_error and nullptr is returned, so each caller has
  // to check before drawing.
  Page* page = page_find(e.graphics->pages, s.page);
  if (!page) script_error(e, sjis(message));
  return page;
}

}  // namespace

namespace builtin {

// The file as named (below the game folder), else below "font"; never found in archives.
void load_font(Engine& e, std::string_view name) {
  // The file is looked for first under the game folder as named, then under its "font" subfolder,
  // joined with a backslash.
  const std::string file(sjis_c_text(name));
  const std::string& root = e.sources->game_dir;
  std::optional<std::string> found = host_find(root, file);
  if (!found) found = host_find(root, "font\\" + file);
  if (!found) {
    script_errorf(e, sjis("load_font: ファイル[%s]が存在しません").c_str(), file.c_str());
    return;
  }
  // The found path is recorded as installed and handed to the rasterizer, so later font requests
  // can use its faces.
  e.text->installed.push_back(*found);
  e.text->raster.add_font_file(*found);
}

void fontcache_open(Engine& e, std::string_view face, int32_t size, int32_t width) {
  // Re-matches every settings entry in every stack after the cache opens, so settings made earlier
  // use the new cache too.
  vostel::fontcache_open(e, face, size, width);
  for (auto& [id, stack] : e.text->stacks) {
    for (FontSettings& s : stack) fontout_refresh_match(e, s);
  }
}

void fontout_antialias(Engine& e, int32_t mode) { e.text->antialias_mode = mode; }

// Pushes a copy of the default settings, not of the current ones.
void fontout_push(Engine& e) { fontout_stack(e).push_back(fontout_default(e)); }

void fontout_pop(Engine& e) {
  std::vector<FontSettings>& stack = fontout_stack(e);
  // Popping an empty stack does nothing.
  if (!stack.empty()) stack.pop_back();
}

bool fontout_font(Engine& e, const BuiltinCall& call) {
  FontSettings& s = fontout_current(e);
  // Defaults follow the size: size 20 gives width 10 and pitch 25; size 24 gives width 12 and
  // pitch 30 (integer division).
  const int32_t size = call.argc >= 2 ? builtin_int(e, 2) : 20;
  const int32_t width = call.argc >= 3 ? builtin_int(e, 3) : size / 2;
  const int32_t pitch = call.argc >= 4 ? builtin_int(e, 4) : size * 5 / 4;
  const bool proportional = call.argc >= 5 && builtin_int(e, 5) != 0;
  font_settings_set_font(s, as_text(builtin_arg(e, 1)), size, width, pitch, proportional);
  fontout_refresh_match(e, s);
  return return_int(e, 0);
}

bool fontout_color(Engine& e, const BuiltinCall& call) {
  FontSettings& s = fontout_current(e);
  s.colour = builtin_int(e, 1);
  // Without a second argument the shadow is set to -1.
  s.shadow = call.argc >= 2 ? builtin_int(e, 2) : -1;
  return return_int(e, 0);
}

void fontout_locate(Engine& e, int32_t page, int32_t x, int32_t y) {
  FontSettings& s = fontout_current(e);
  s.page = page;
  // The page is stored first; a dead page is reported and then replaced by the screen's front
  // page.
  if (!page_is_live(e.graphics->pages, page)) {
    script_error(e, sjis("fontout_locate: 出力先ページが存在しません"));
    s.page = e.graphics->screen.front;
  }
  s.x = x;
  s.y = y;
}

bool fontout(Engine& e, const BuiltinCall& call) {
  FontSettings& s = fontout_current(e);
  Page* page = destination(e, s, "fontout: 出力先ページが存在しません");
  if (!page) return return_int(e, 0);
  const std::string_view text = as_text(builtin_arg(e, 1));
  // With no box arguments, the text is drawn at the pen and x moves on by its width.
  if (call.argc < 3) {
    s.x += text_draw(e, s, *page, text);
    return return_int(e, 0);
  }
  const int32_t box_w = builtin_int(e, 2);
  const int32_t box_h = builtin_int(e, 3);
  const int32_t align = call.argc >= 4 ? builtin_int(e, 4) : 0;
  const int32_t width = text_measure(text_render(e), s, text);
  const int32_t y = s.y;
  // -2 aligns right, -1 left, any other value centres. Example: box 200, text 120, centred, gives
  // x += 40; box height 30, size 20 gives y += 5.
  if (align == -2) {
    s.x += box_w - width;
  } else if (align != -1) {
    s.x += (box_w - width) / 2;
  }
  s.y += (box_h - s.size) / 2;
  s.x += text_draw(e, s, *page, text);
  // Only y is restored, so x stays just after the drawn text.
  s.y = y;
  return return_int(e, 0);
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(fontout_antialias), BUILTIN(fontcache_open), BUILTIN(load_font),
    BUILTIN(fontout_push),      BUILTIN(fontout_pop),    BUILTIN(fontout_locate),
    BUILTIN(fontout_color),     BUILTIN(fontout_font),   BUILTIN(fontout),
};
// Checks the table at compile time.
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> text_builtins() { return kRows; }

}  // namespace vostel
