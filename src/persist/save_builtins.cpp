/*
 * Script built-ins over `Saves` and the window's request state. `save_point` records the save text
 * and takes the snapshot while save points are on. The slot built-ins turn slot numbers into paths
 * and pass writing and loading to the engine side. The peek built-ins read a slot file to show its
 * text, time or thumbnail. The switch built-ins set `save_allowed` and `points_enabled` and
 * refresh the menu, and the flag built-ins hash names into the system data's flag slots. `kRows`
 * registers them all.
 */
#include "persist/save_builtins.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/host_path.h"
#include "common/read_file.h"
#include "graphics/engine_grp.h"
#include "graphics/graphics.h"
#include "graphics/page.h"
#include "persist/engine_saves.h"
#include "platform/posix.h"
#include "script/builtin_rows.h"
#include "script/exec.h"
#include "script/interp.h"
#include "shell/click_areas.h"
#include "shell/engine.h"
#include "shell/main_window.h"

namespace vostel {
namespace {

Saves& saves(Engine& engine) { return *engine.saves; }
SystemRequests& requests(Engine& engine) { return engine.window->requests; }

// The head of a slot's file: enough for its text and thumbnail.
std::optional<std::string> slot_file(Engine& engine, int32_t slot) {
  // Empty when the slot has no writable path; otherwise the whole file, capped at 1 GiB.
  const std::string path = save_slot_path(engine, slot);
  if (path.empty()) return std::nullopt;
  ReadFileOptions options;
  options.max_bytes = size_t{1} << 30;
  return read_host_file(path, options);
}
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Copies a thumbnail to a full-colour page, clipped; -1 when nothing of it lies on the page.
int32_t draw_thumbnail(Engine& engine, const SaveThumbnail& t, int32_t handle, int32_t x,
                       int32_t y) {
  // Only full-colour pages are drawn on, three bytes per pixel, as `page->row(...) + left * 3`
  // assumes.
  if (t.width <= 0 || t.height <= 0) return -1;
  Page* page = page_find(engine.graphics->pages, handle);
  if (!page || page->paletted) return -1;
  // Clipping is done in 64 bits so that x plus width cannot overflow; a 160-wide thumbnail at x =
  // -10 on a 640-wide page gives left 0, right 150 and copies from source column 10.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + t.width, page->width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + t.height, page->height);
  if (left >= right || top >= bottom) return -1;
  for (int64_t row = top; row < bottom; ++row) {
    const uint8_t* from = t.pixels.data() + ((row - y) * t.width + (left - x)) * 3;
    std::copy_n(from, (right - left) * 3, page->row(static_cast<int32_t>(row)) + left * 3);
  }
  // Marks only the changed rectangle.
  grp_changed(engine, *page,
              PageRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                       static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)});
  return 0;
}

SaveStamp stamp_of(const LocalTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

namespace builtin {

// Stack-managing: the snapshot holds the call's arguments on the stack, so that the call found
// again after a load has them.
bool save_point(Engine& engine, const BuiltinCall& call) {
  ScriptThread& t = *engine.interp.thread;
  const int32_t depth = t.depth;
  // The call's arguments are the top `argc` values of the current frame.
  const int32_t args_start = t.frame().top - call.argc;
  Saves& s = saves(engine);
  if (call.argc >= 1) {
    const std::string_view text = as_text(builtin_arg(engine, 1));
    // The save text is cut at its first NUL byte and kept to `kSaveTextSize - 1` bytes, so the
    // header field always ends in 0.
    s.header.text.assign(text.substr(0, std::min(text.find('\0'), kSaveTextSize - 1)));
  }
  if (s.points_enabled) {
    save_snapshot_take(engine);
    // The top frame's code offset is moved back by one call instruction, so the restored thread
    // runs this `save_point` call again with its arguments still on the stack.
    if (!s.frames.empty()) s.frames.back().code -= kCallInstructionSize;
  }
  // When the thread's depth differs from the depth on entry, no result is pushed.
  if (t.depth != depth) return true;
  push_int(engine, 0);
  // Replaces the arguments with the 0 just pushed, or discards it as the call asks.
  pass_result(t, args_start, t.frame().top, call.discard);
  return true;
}

void save(Engine& engine, int32_t slot) {
  Saves& s = saves(engine);
  // After a load, the first save to a negative slot is skipped once; any call to `save` clears the
  // mark.
  const bool skip = slot < 0 && s.just_loaded;
  s.just_loaded = false;
  if (!requests(engine).save_allowed || skip) return;
  save_file_write(engine, save_slot_path(engine, slot));
}

int32_t load(Engine& engine, int32_t slot) {
  const std::string path = save_slot_path(engine, slot);
  // -1 when the slot has no path or no file; otherwise the load is requested and happens at the
  // end of the turn.
  if (path.empty() || !host_is_file(path)) return -1;
  save_request_load(engine, path);
  return 0;
}

std::string save_get_text(Engine& engine, int32_t slot) {
  const std::optional<std::string> file = slot_file(engine, slot);
  if (!file) return {};
  // Empty when the file is missing or its magic does not match.
  return save_peek_text(bytes_of(*file)).value_or(std::string());
}

std::string save_get_time(Engine& engine, int32_t slot) {
  const std::optional<std::string> file = slot_file(engine, slot);
  if (!file || !save_magic_matches(bytes_of(*file))) return {};
  // The time comes from `file_local_time` of the slot file and is formatted as yy/mm/dd hh:mm:ss.
  const std::optional<LocalTime> t = file_local_time(save_slot_path(engine, slot));
  return t ? save_time_text(stamp_of(*t)) : std::string();
}

void save_thumbnail_capture(Engine& engine, int32_t w, int32_t h, int32_t page) {
  Saves& s = saves(engine);
  // Nothing is captured while save points are off; a width or height of 0 or less clears the
  // thumbnail.
  if (!s.points_enabled) return;
  if (w <= 0 || h <= 0) {
    s.thumbnail = SaveThumbnail();
    return;
  }
  // Page 0 means the front screen page.
  const int32_t handle = page != 0 ? page : engine.graphics->screen.front;
  const Page* p = page_find(engine.graphics->pages, handle);
  if (!p || p->paletted || !p->bits) return;
  // A thumbnail is never larger than a page may be.
  if (uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h) * 3 > kPageBytesLimit) return;
  s.thumbnail.width = w;
  s.thumbnail.height = h;
  // Downsampled from the page's 24-bit pixels by `thumbnail_capture`.
  s.thumbnail.pixels = thumbnail_capture(p->bits.get(), p->width, p->height, p->stride, w, h);
}

int32_t save_thumbnail_draw(Engine& engine, int32_t slot, int32_t page, int32_t x, int32_t y) {
  const std::optional<std::string> file = slot_file(engine, slot);
  if (!file) return -1;
  const std::optional<SaveThumbnail> t = save_peek_thumbnail(bytes_of(*file));
  return t ? draw_thumbnail(engine, *t, page, x, y) : -1;
}

int32_t thumbnail_draw(Engine& engine, int32_t page, int32_t x, int32_t y) {
  // Draws the snapshot's thumbnail, whether captured or restored from a file, not one read from a
  // slot.
  return draw_thumbnail(engine, saves(engine).thumbnail, page, x, y);
}

// Month, day and two-digit year, then the time.
std::string date_time_string(Engine&) { return date_time_text(stamp_of(local_time_now())); }

std::string save_text(Engine& engine) { return saves(engine).header.text; }

int32_t save_as(Engine& engine) { return named_save(engine); }
int32_t load_as(Engine& engine) { return named_load(engine); }

// Sets the click areas aside and blocks requests; `system_menu_end` undoes both, puts the click
// areas back and clears the current request.
void system_menu_begin(Engine& engine) {
  requests(engine).blocked = true;
  click_areas_set_aside(engine);
}

void system_menu_end(Engine& engine) {
  requests(engine).blocked = false;
  requests(engine).current = kRequestNone;
  click_areas_put_back(engine);
}

void save_point_disable(Engine& engine) { saves(engine).points_enabled = false; }
void save_point_enable(Engine& engine) { saves(engine).points_enabled = true; }

// Turns off both saving and save points; `save_point_disable` alone leaves saving allowed.
void save_disable(Engine& engine) {
  requests(engine).save_allowed = false;
  saves(engine).points_enabled = false;
  menu_refresh(engine);
}

void save_enable(Engine& engine) {
  requests(engine).save_allowed = true;
  saves(engine).points_enabled = true;
  menu_refresh(engine);
}

int32_t save_is_disabled(Engine& engine) { return requests(engine).save_allowed ? 0 : 1; }

// Returns `flag_raise`'s result: 0 when the flag is raised or already was, -1 when every slot is
// taken.
int32_t eternal_flag_set(Engine& engine, std::string_view name) {
  const uint32_t key = flag_key(name);
  // 0 marks an empty slot, so a name whose key is 0 cannot be kept.
  if (key == 0) return -1;
  return flag_raise(saves(engine).flags, key);
}

int32_t eternal_flag_check(Engine& engine, std::string_view name) {
  const uint32_t key = flag_key(name);
  // 1 when raised, otherwise 0; a name whose key is 0 never counts as raised.
  return key != 0 && flag_raised(saves(engine).flags, key) ? 1 : 0;
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    // the snapshot and the slot files
    BUILTIN(save_point),
    BUILTIN(save),
    BUILTIN(load),
    BUILTIN(save_get_text),
    BUILTIN(save_get_time),
    BUILTIN(save_thumbnail_capture),
    BUILTIN(save_thumbnail_draw),
    BUILTIN(thumbnail_draw),
    BUILTIN(date_time_string),
    BUILTIN(save_text),
    // named files
    BUILTIN(save_as),
    BUILTIN(load_as),
    // the script's own menu screen and the switches
    BUILTIN(system_menu_begin),
    BUILTIN(system_menu_end),
    BUILTIN(save_point_disable),
    BUILTIN(save_point_enable),
    BUILTIN(save_disable),
    BUILTIN(save_enable),
    BUILTIN(save_is_disabled),
    // system data
    BUILTIN(eternal_flag_set),
    BUILTIN(eternal_flag_check),
};
// Checks the table at compile time.
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> save_builtins() { return kRows; }

}  // namespace vostel
