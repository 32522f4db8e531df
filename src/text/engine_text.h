// Text as the engine holds it: the font engine, the glyph cache and its file under the writable
// folder, the antialias mode, each script thread's stack of fontout settings, and the drawing of
// a string into a page (its coverage filled in the shadow and text colours, the change reported).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/page.h"
#include "text/console.h"
#include "text/font_settings.h"
#include "text/freetype_rasterizer.h"
#include "text/glyph_cache.h"
#include "text/glyph_render.h"

namespace vostel {

struct Engine;

struct Text {
  FreeTypeRasterizer raster;
  GlyphCache cache;
  TextRender render;
  int32_t antialias_mode = 1;  // 0 off, 2 on except while skipping, anything else on
  std::map<int32_t, std::vector<FontSettings>> stacks;  // by script thread
  std::optional<Page> coverage;        // CLIENT_WIDTH x size, reused while the size stays
  std::vector<std::string> installed;  // font files the game brought
  Console console;
  // Where the console's lines go as UTF-8, one call per line (--text-log); none when empty.
  std::function<void(std::string_view)> text_log;

  Text() {
    render.raster = &raster;
    render.cache = &cache;
  }
};

// Antialiasing as the mode and the skipping say now.
bool text_antialiased(Engine& engine);
// The render context brought up to the antialias mode.
TextRender& text_render(Engine& engine);

// The calling thread's fontout stack, and its top record (a default one pushed when empty).
std::vector<FontSettings>& fontout_stack(Engine& engine);
FontSettings& fontout_current(Engine& engine);
// A copy of the default settings whose page is the front page, with the cache match worked out.
FontSettings fontout_default(Engine& engine);
void fontout_refresh_match(Engine& engine, FontSettings& s);

// Draws the string at the settings' position onto the page; the width drawn (J + 1 when a
// justified width J is given, whose advances `advances` holds).
int32_t text_draw(Engine& engine, const FontSettings& s, Page& page, std::string_view text,
                  std::optional<int32_t> justified = std::nullopt,
                  const std::vector<int32_t>* advances = nullptr);

// The glyph cache: the current one saved, then the face's opened from its file (or empty).
void fontcache_open(Engine& engine, std::string_view face, int32_t size, int32_t width);
// Writes the cache's file when glyphs were added (not while saving is disabled), then closes it.
void fontcache_save(Engine& engine);

// Lifecycle: each pass drops the coverage page and the stacks; the end saves the cache.
void text_pass_reset(Engine& engine);
void text_release(Engine& engine);

}  // namespace vostel
