/*
 * Keeps the engine's text state and draws strings into pages. Antialiasing follows the mode and,
 * in mode 2, the skipping; a change of it drops the render context's selection. Each script thread
 * has its own stack of fontout settings, keyed by thread id. text_draw measures the string,
 * renders its glyphs into a coverage page that is reused while the size stays, then fills through
 * that coverage onto the target page once per fill of the text plan, and reports the changed area.
 * fontcache_open saves the previous cache before opening the new face's file, and text_release
 * saves it at the end.
 */
#include "text/engine_text.h"

#include <algorithm>

#include "common/atomic_file.h"
#include "common/host_path.h"
#include "common/read_file.h"
#include "graphics/copy_ops.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "graphics/scratch.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/skip.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "shell/startup.h"

namespace vostel {
namespace {

Text& text(Engine& engine) { return *engine.text; }

// The coverage page: the client's width, the font's size, no ink.
Page* coverage_page(Engine& engine, int32_t size) {
  // The coverage page is rebuilt only when the client width or the font size changes; otherwise it
  // is refilled with 255 on every call, so nothing of the previous string remains. A size below 1
  // gives null, and text_draw then draws nothing.
  Text& t = text(engine);
  // Clamped to 1 so that a client width of zero still yields a page.
  const int32_t width = std::max(engine.graphics->screen.client_width, 1);
  if (size < 1) return nullptr;
  if (!t.coverage || t.coverage->width != width || t.coverage->height != size) {
    t.coverage = page_scratch(width, size, true);
    if (!t.coverage) return nullptr;
  }
  std::fill(t.coverage->bits.get(), t.coverage->bits.get() + t.coverage->byte_size(), 255);
  return &*t.coverage;
}

// With no running thread the id is 0, so code outside any thread shares one stack.
int32_t thread_id(Engine& engine) { return engine.interp.thread ? engine.interp.thread->id : 0; }

}  // namespace

bool text_antialiased(Engine& engine) {
  const int32_t mode = text(engine).antialias_mode;
  // Any mode other than 0 and 2 counts as on.
  if (mode == 0) return false;
  if (mode == 2) return !skipping_now(engine);
  return true;
}

TextRender& text_render(Engine& engine) {
  TextRender& r = text(engine).render;
  const bool antialias = text_antialiased(engine);
  // The selection is dropped only on a change, so nothing chosen under the old antialias setting
  // is reused.
  if (r.antialias != antialias) {
    r.antialias = antialias;
    r.selected.reset();
  }
  return r;
}

std::vector<FontSettings>& fontout_stack(Engine& engine) {
  Text& t = text(engine);
  const int32_t id = thread_id(engine);
  // Pruning runs only when the calling thread has no stack yet; the map's operator[] below then
  // creates an empty one.
  if (!t.stacks.count(id)) {
    // Stacks of threads that have ended go when a new one is made.
    std::erase_if(t.stacks, [&](const auto& entry) { return !thread_find(engine, entry.first); });
  }
  return t.stacks[id];
}

FontSettings fontout_default(Engine& engine) {
  FontSettings s = font_settings_default();
  s.page = engine.graphics->screen.front;
  fontout_refresh_match(engine, s);
  return s;
}

FontSettings& fontout_current(Engine& engine) {
  std::vector<FontSettings>& stack = fontout_stack(engine);
  // A stack is created empty, so its first use pushes the default record and callers always get a
  // top.
  if (stack.empty()) stack.push_back(fontout_default(engine));
  return stack.back();
}

void fontout_refresh_match(Engine& engine, FontSettings& s) {
  // The factor passed is 4 when antialiased and 1 otherwise.
  s.cache_match = fontcache_matches(text(engine).cache, s, text_antialiased(engine) ? 4 : 1);
}

int32_t text_draw(Engine& engine, const FontSettings& s, Page& page, std::string_view text_sjis,
                  std::optional<int32_t> justified, const std::vector<int32_t>* advances) {
  const std::string_view t = sjis_c_text(text_sjis);
  // An empty string draws nothing, reports no change and returns width 0.
  if (t.empty()) return 0;
  Page* coverage = coverage_page(engine, s.size);
  if (!coverage) return 0;
  TextRender& r = text_render(engine);
  std::vector<int32_t> measured;
  int32_t w = text_measure(r, s, t, &measured);
  // A justified width J replaces the measured width in the result: J = 199 returns 200.
  if (justified) w = *justified + 1;
  const int32_t drawn = w;
  CoverageView view{coverage->bits.get(), coverage->width, coverage->height,
                    static_cast<size_t>(coverage->stride)};
  // Glyphs go to the coverage's origin, spaced by the caller's advances when given, else by the
  // measured ones.
  glyph_render(r, s, 0, 0, t, view, advances ? advances : &measured);
  // Clipped to the coverage page so the plan never reads past it; the returned width stays
  // unclipped.
  w = std::min(w, coverage->width);
  const int32_t h = std::min(s.size, coverage->height);
  const TextPlan plan = text_plan(s, w, h);
  Page* alpha = page_alpha(engine.graphics->pages, page);
  // Each fill copies the same coverage at its own offset in its own colour; a fill clipped away
  // entirely is skipped.
  for (const TextFill& fill : plan.fills) {
    PageRect src{0, 0, w, h};
    PageRect dst{fill.x, fill.y, 0, 0};
    if (clip_rect_pair(*coverage, src, page, dst)) continue;
    fill_through_alpha(*coverage, src, page, alpha, dst, fill.colour);
  }
  // The change is reported once, after all fills, with the plan's rectangle.
  page_changed(engine, page.handle,
               {plan.changed_x, plan.changed_y, plan.changed_w, plan.changed_h});
  return drawn;
}

void fontcache_save(Engine& engine) {
  GlyphCache& cache = text(engine).cache;
  if (cache.open && cache.dirty && env_int(engine, EnvKey::kLoadSaveDisable) != 1) {
    if (const auto path = writable_path(
            engine, glyph_cache_file_name(cache.face, cache.cache_w, cache.cache_h))) {
      // A cache that cannot be written is only a cache: the next run renders again.
      const size_t slash = path->rfind('/');
      // With no slash there is no folder to make; the write result is ignored.
      if (slash == std::string::npos || host_make_folders(path->substr(0, slash))) {
        write_file_atomic(*path, glyph_cache_bytes(cache), nullptr);
      }
    }
  }
  // The cache is closed whether or not it was written.
  glyph_cache_close(cache);
}

void fontcache_open(Engine& engine, std::string_view face, int32_t size, int32_t width) {
  fontcache_save(engine);
  const std::string_view name = sjis_c_text(face);
  // An empty face leaves the cache closed after the save above.
  if (name.empty()) return;
  GlyphCache& cache = text(engine).cache;
  // Four times width and size, the same numbers the empty cache stores as cache_w and cache_h, so
  // the name read here is the one a later save writes.
  const std::string file = glyph_cache_file_name(name, 4 * width, 4 * size);
  std::optional<std::string> bytes;
  if (const auto path = writable_path(engine, file)) {
    ReadFileOptions limit;
    limit.max_bytes = kGlyphCacheHeaderBytes + kGlyphCacheDataLimit;
    bytes = read_host_file(*path, limit);
  }
  const auto* data = bytes ? reinterpret_cast<const uint8_t*>(bytes->data()) : nullptr;
  // A missing, unreadable or rejected file gives an empty cache for the same face and size.
  if (!bytes || !glyph_cache_open_file(cache, name, width, size, {data, bytes->size()})) {
    glyph_cache_open_empty(cache, name, width, size);
  }
}

void text_pass_reset(Engine& engine) {
  Text& t = text(engine);
  t.coverage.reset();
  t.stacks.clear();
}

void text_release(Engine& engine) { fontcache_save(engine); }

}  // namespace vostel
