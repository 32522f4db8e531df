/*
 * Moves the game's state between the interpreter and save files. At a save point,
 * `save_snapshot_take` deep-copies the main thread's globals, thread variables, live stack and
 * call frames into `Saves`. Each frame's code positions are stored as offsets into its module
 * body. `save_file_write` hands that snapshot to `save_file_bytes`, writes it atomically and then
 * writes the system data. Loading takes two steps: `save_request_load` records the path and ends
 * the turn with a load, then after the pass reset `save_file_restore` parses the file and checks
 * every frame's module and offsets. Only then does it rebuild globals and the main thread through
 * one `ValueBuilder`, so objects are shared as they were in the file.
 */
#include "persist/engine_saves.h"

#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/host_path.h"
#include "common/read_file.h"
#include "common/strformat.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/memory.h"
#include "script/module.h"
#include "script/report.h"
#include "script/thread.h"
#include "shell/click_areas.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "sound/engine_channels.h"
#include "text/engine_console.h"

namespace vostel {
namespace {

// Arrays may hold 16M elements of 4 bytes each; a file beyond this is not one of ours.
constexpr size_t kSaveFileLimit = size_t{1} << 30;
// Names the named dialogs may choose, in bytes (Shift-JIS).
constexpr size_t kNamedPathLimit = 192;
// Slack added whenever a value table or the restored stack is sized from a stored count; the
// restored stack gets exactly this many free slots above the used ones.
constexpr size_t kTableSpare = 256;

// Each value releases its reference through `value_destroy` before the vector is emptied, so
// overwriting a snapshot table drops what the previous snapshot held.
void destroy_all(std::vector<ScriptValue>& values) {
  for (ScriptValue& v : values) value_destroy(v);
  values.clear();
}

// Deep copies for the snapshot and the system data: an array is copied once however many
// values hold it, so that the copies share as the originals did; texts are shared by count;
// the texts inside text arrays are copied.
class DeepCopy {
 public:
  explicit DeepCopy(Engine& engine) : engine_(engine) {}

  // Plain values are copied bit for bit; a string keeps the same pointer with one more reference;
  // an array pointer is replaced by its copy.
  ScriptValue operator()(const ScriptValue& v) {
    ScriptValue out = v;
    if (v.type == kTypeString) {
      string_ref(v.s);
    } else if (is_array_type(v.type)) {
      out.a = array(v.a);
    }
    return out;
  }

 private:
  // `copies_` is keyed by the source array and lives as long as this object, so one `DeepCopy`
  // used for several tables copies a shared array once and gives every later holder a counted
  // reference to that copy.
  ScriptArray* array(const ScriptArray* a) {
    if (const auto it = copies_.find(a); it != copies_.end()) {
      array_ref(it->second);
      return it->second;
    }
    // `array_new` is given the same element type and extents; both counts are used as bounds below
    // in case the new array's count differs from the source's.
    ScriptArray* c = array_new(engine_, a->element, a->extent1, a->extent2, a->extent3);
    if (a->element == kTypeString) {
      for (uint32_t i = 0; i < a->count && i < c->count; ++i) {
        const ScriptString* s = a->strings()[i];
        // Drops the string `array_new` put in the slot before replacing it; a null source element
        // becomes a fresh `string_new(engine_, 1)` string rather than staying null.
        string_unref(c->strings()[i]);
        c->strings()[i] = s ? string_from(engine_, s->view()) : string_new(engine_, 1);
      }
    } else {
      std::memcpy(c->ints(), a->ints(), sizeof(int32_t) * std::min(a->count, c->count));
    }
    copies_.emplace(a, c);
    return c;
  }

  Engine& engine_;
  std::unordered_map<const ScriptArray*, ScriptArray*> copies_;
};

// Old contents are destroyed first; capacity grows only when it falls short, and then with
// `kTableSpare` to spare.
void copy_table(DeepCopy& copy, std::span<const ScriptValue> from, std::vector<ScriptValue>& to) {
  destroy_all(to);
  if (to.capacity() < from.size()) to.reserve(from.size() + kTableSpare);
  for (const ScriptValue& v : from) to.push_back(copy(v));
}

// Values made from a file's staging copy: each object of the area once, every further value
// that referred to it sharing it by count.
class ValueBuilder {
 public:
  // `made_` runs parallel to `objects_`: index i holds the string or array already built for
  // object i, or null.
  ValueBuilder(Engine& engine, const std::vector<StoredObject>& objects)
      : engine_(engine), objects_(objects), made_(objects.size(), nullptr) {}

  // The scope comes from the caller (which table is being rebuilt), not from the file.
  ScriptValue operator()(const StoredValue& stored, uint8_t scope) {
    ScriptValue v;
    v.hash = stored.hash;
    v.type = stored.type;
    v.scope = scope;
    if (stored.type == kTypeString) {
      v.s = string(stored.object);
    } else if (is_array_type(stored.type)) {
      v.a = array(stored.object);
    } else {
      v.set_bits(stored.payload);
    }
    return v;
  }

 private:
  // The first use creates the string from the stored text and that reference goes to the returned
  // value; each later use adds one reference to the same string.
  ScriptString* string(int32_t index) {
    void*& made = made_[static_cast<size_t>(index)];
    if (made) {
      string_ref(static_cast<ScriptString*>(made));
      return static_cast<ScriptString*>(made);
    }
    ScriptString* s = string_from(engine_, objects_[static_cast<size_t>(index)].text);
    made = s;
    return s;
  }

  // Elements of a string array are strings only, so building them never recurses into arrays.
  ScriptArray* array(int32_t index) {
    if (void* made = made_[static_cast<size_t>(index)]) {
      array_ref(static_cast<ScriptArray*>(made));
      return static_cast<ScriptArray*>(made);
    }
    const StoredObject& o = objects_[static_cast<size_t>(index)];
    // The element type follows from the stored array type: an int array gives int, a float array
    // gives float, anything else gives string.
    const uint8_t element = o.type == kTypeIntArray     ? kTypeInt
                            : o.type == kTypeFloatArray ? kTypeFloat
                                                        : kTypeString;
    ScriptArray* a = array_new(engine_, element, o.extent1, o.extent2, o.extent3);
    // Recorded before the elements are filled so the slot is set even while this array's strings
    // are being built.
    made_[static_cast<size_t>(index)] = a;
    if (element == kTypeString) {
      for (uint32_t i = 0; i < a->count && i < o.elements.size(); ++i) {
        string_unref(a->strings()[i]);
        // A stored element of -1 stands for a null slot and gets a fresh `string_new(engine_, 1)`
        // string; other elements share strings through `string`.
        a->strings()[i] = o.elements[i] < 0 ? string_new(engine_, 1) : string(o.elements[i]);
      }
    } else {
      // Int and float words are copied raw, bounded by both the array's count and the stored word
      // count.
      std::memcpy(a->ints(), o.words.data(),
                  sizeof(uint32_t) * std::min<size_t>(a->count, o.words.size()));
    }
    return a;
  }

  Engine& engine_;
  const std::vector<StoredObject>& objects_;
  std::vector<void*> made_;
};

// Appends to `out` without clearing it; callers clear the table first.
void make_values(ValueBuilder& build, const std::vector<StoredValue>& stored, uint8_t scope,
                 std::vector<ScriptValue>& out) {
  out.reserve(out.size() + stored.size() + kTableSpare);
  for (const StoredValue& v : stored) out.push_back(build(v, scope));
}

// Packs the sound state's music and volume fields into the header's music block; `sound_of` below
// does the reverse.
SaveMusic music_of(const SoundSaveState& s) {
  return {s.music_name, s.music_loop_name, s.music_volume,
          s.music_loop, s.voice_volume,    s.sound_volume};
}
SoundSaveState sound_of(const SaveMusic& m) {
  SoundSaveState s;
  s.music_name = m.name;
  s.music_loop_name = m.loop_name;
  s.music_volume = m.music_volume;
  s.music_loop = m.music_loop;
  s.voice_volume = m.voice_volume;
  s.sound_volume = m.sound_volume;
  return s;
}

// Returns 0 when there is no body, the pointer is null or it lies outside the body, so 0 doubles
// as "none" in stored frames.
int32_t body_offset(const Body* body, const uint8_t* p) {
  return body && p && body->contains(p) ? static_cast<int32_t>(p - body->begin()) : 0;
}

// Any nonzero value of the environment key turns off both loading and saving.
bool loading_and_saving_disabled(Engine& engine) {
  return env_int(engine, EnvKey::kLoadSaveDisable) != 0;
}

// Reads a whole host file, refusing anything larger than `limit` bytes.
std::optional<std::string> read_file(const std::string& host_path, size_t limit) {
  ReadFileOptions options;
  options.max_bytes = limit;
  return read_host_file(host_path, options);
}
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Writes a whole file through the atomic writer, its folder made first; false (and the old
// file untouched) on any failure, `why` saying which.
bool store_file(const std::string& host_path, std::span<const uint8_t> bytes, std::string& why) {
  // Only the part before the last '/' is created as folders; a path with no '/' creates none.
  const size_t slash = host_path.rfind('/');
  if (slash != std::string::npos) host_make_folders(host_path.substr(0, slash));
  return write_file_atomic(host_path, bytes, &why);
}

// The body of each frame's module; empty when a module a save names is gone or no longer
// holds the stored offsets.
std::vector<Body*> frame_bodies(Engine& engine, const std::vector<SaveFrame>& frames) {
  // One bad frame empties the whole result, which `save_file_restore` takes as "not a whole save".
  std::vector<Body*> bodies;
  for (const SaveFrame& f : frames) {
    std::string why;
    ScriptModule* m = module_try_load(engine, f.module, &why);
    if (!m || !m->body) {
      debug_logf(engine, "load : module %s : %s", f.module.c_str(), why.c_str());
      return {};
    }
    const int64_t size = m->body->size;
    // Every stored offset, zero ones included, must lie inside the module body, so the pointers
    // rebuilt in `apply_thread` stay within it.
    for (const int32_t at :
         {f.code, f.skip_decide, f.skip_cancel, f.skip_middle, f.break_target, f.exit_target}) {
      if (at < 0 || at >= size) return {};
    }
    bodies.push_back(m->body.get());
  }
  return bodies;
}

// Precondition: `bodies` has one entry per saved frame, as `frame_bodies` returns on success, and
// the thread has room for that many frames.
void apply_thread(Engine& engine, const SaveImage& image, const std::vector<Body*>& bodies,
                  ValueBuilder& build) {
  ScriptThread& t = *engine.interp.thread;
  // The depth is the index of the top frame; for example, three saved frames give depth 2.
  t.depth = static_cast<int32_t>(image.frames.size()) - 1;
  for (size_t i = 0; i < image.frames.size(); ++i) {
    const SaveFrame& s = image.frames[i];
    Body* body = bodies[i];
    uint8_t* const start = body->begin();
    CallFrame& f = t.frames[i];
    // Each frame is reset to its defaults first, so no field from the thread's previous run
    // survives.
    f = CallFrame();
    f.body = body;
    f.code = start + s.code;
    f.base = s.base;
    f.top = s.top;
    f.discard = s.discard;
    f.line = s.line;
    // Offsets of 0 come from `body_offset` meaning "none" and become null pointers instead of the
    // body's start.
    f.skip_decide = s.skip_decide > 0 ? start + s.skip_decide : nullptr;
    f.skip_cancel = s.skip_cancel > 0 ? start + s.skip_cancel : nullptr;
    f.skip_middle = s.skip_middle > 0 ? start + s.skip_middle : nullptr;
    f.break_target = s.break_target != 0 ? start + s.break_target : nullptr;
    f.exit_target = s.exit_target != 0 ? start + s.exit_target : nullptr;
  }
  t.variables.clear();
  t.variables.entries.reserve(image.values.thread.size() + kTableSpare);
  make_values(build, image.values.thread, kScopeThread, t.variables.entries);
  const size_t used = image.values.stack.size();
  // Every existing slot is reset to a default value before the resize, then the first `used` slots
  // are filled from the file.
  for (ScriptValue& v : t.stack) v = ScriptValue();
  t.stack.resize(used + kTableSpare);
  for (size_t i = 0; i < used; ++i) t.stack[i] = build(image.values.stack[i], kScopeLocal);
}

}  // namespace

// Releases the references the snapshot still holds.
Saves::~Saves() { save_snapshot_clear(*this); }

void save_snapshot_clear(Saves& saves) {
  destroy_all(saves.globals);
  destroy_all(saves.thread);
  destroy_all(saves.stack);
}

// Start of a pass: save points stay off until a script or a load turns them back on.
void saves_pass_reset(Engine& engine) {
  Saves& s = *engine.saves;
  s.points_enabled = false;
  save_snapshot_clear(s);
  std::fill(s.header.history.begin(), s.header.history.end(), uint8_t{0});
}

// Thread 0 is the main thread; without one, nothing is taken and the previous snapshot stays as it
// was.
void save_snapshot_take(Engine& engine) {
  Saves& s = *engine.saves;
  Interp& in = engine.interp;
  ScriptThread* main = in.threads.find(0);
  if (!main) return;
  const int32_t depth = std::clamp(main->depth, 0, kFrameCount - 1);
  const CallFrame& top = main->frames[static_cast<size_t>(depth)];
  // Only the stack up to the top frame's `top` is live, clamped to the stack's size; for example,
  // a top of 12 on a 256-slot stack copies 12 values.
  const auto used = static_cast<size_t>(
      std::clamp<int32_t>(top.top, 0, static_cast<int32_t>(main->stack.size())));
  // A single copier serves all three tables, so an array reachable from globals and from the stack
  // is stored once and stays shared after a load.
  DeepCopy copy(engine);
  copy_table(copy, in.globals.entries, s.globals);
  copy_table(copy, main->variables.entries, s.thread);
  copy_table(copy, std::span<const ScriptValue>(main->stack.data(), used), s.stack);
  s.frames.resize(static_cast<size_t>(depth) + 1);
  for (int32_t i = 0; i <= depth; ++i) {
    const CallFrame& f = main->frames[static_cast<size_t>(i)];
    // When the frame's own body does not contain its code pointer, the body is looked up from the
    // address instead.
    Body* body =
        f.body && f.body->contains(f.code) ? f.body : module_body_of_address(engine, f.code);
    SaveFrame& r = s.frames[static_cast<size_t>(i)];
    r.module = body && body->module ? body->module->name : std::string();
    r.code = body_offset(body, f.code);
    r.base = f.base;
    r.top = f.top;
    r.discard = f.discard;
    r.line = f.line;
    r.skip_decide = body_offset(body, f.skip_decide);
    r.skip_cancel = body_offset(body, f.skip_cancel);
    r.skip_middle = body_offset(body, f.skip_middle);
    r.break_target = body_offset(body, f.break_target);
    r.exit_target = body_offset(body, f.exit_target);
  }
  s.header.music = music_of(sound_save_state(engine));
  // Stored as 1 or 0 and returned by `save_start_value` after a restore.
  s.header.start_value = console_text_started(engine) ? 1 : 0;
  history_copy(engine, std::span<uint8_t, kHistorySize>(s.header.history.data(), kHistorySize));
}

std::string save_slot_path(Engine& engine, int32_t slot) {
  // A negative slot names the "last" file; slot 7, for example, gives "savedata\\vostel_0007.sav".
  // The result is empty when no writable path can be formed.
  const std::string name = slot < 0 ? std::string("savedata\\vostel_last.sav")
                                    : str_printf("savedata\\vostel_%04d.sav", slot);
  return writable_path(engine, name).value_or(std::string());
}

bool save_file_write(Engine& engine, const std::string& host_path) {
  // When disabled, neither the save nor the system data is written.
  if (loading_and_saving_disabled(engine)) return false;
  Saves& s = *engine.saves;
  const std::vector<uint8_t> file =
      save_file_bytes(s.header, s.thumbnail, s.frames, {s.globals, s.thread, s.stack});
  // Preset so that an empty path is logged with a reason, since `store_file` never runs then.
  std::string why = "no path";
  const bool written = !host_path.empty() && store_file(host_path, file, why);
  if (!written) {
    debug_logf(engine, "save : %s", why.c_str());
    error_box(engine, sjis(kSaveWriteError));
  }
  // The system data is written whether or not the save itself succeeded.
  system_data_write(engine);
  return written;
}

// Only records the request; the file is read later, by `save_file_restore` after the pass reset
// that `kTurnLoad` brings.
void save_request_load(Engine& engine, const std::string& host_path) {
  Saves& s = *engine.saves;
  s.load_path = host_path;
  s.just_loaded = true;
  s.points_enabled = true;
  engine.window->requests.save_allowed = true;
  click_areas_drop_set_aside(engine);
  set_turn_end(engine, kTurnLoad);
}

void save_file_restore(Engine& engine) {
  Saves& s = *engine.saves;
  // Reset first, so a failed load leaves the new pass looking like a fresh start.
  s.restored = false;
  s.start_value = 0;
  s.music = SaveMusic();
  const std::optional<std::string> bytes = read_file(s.load_path, kSaveFileLimit);
  std::optional<SaveImage> image;
  if (bytes) image = save_parse(bytes_of(*bytes));
  std::vector<Body*> bodies;
  if (image) bodies = frame_bodies(engine, image->frames);
  // Each step runs only if the one before succeeded; the history is handed to `history_restore`
  // only once every frame's module has been found. The interpreter's tables are replaced only when
  // all of them pass.
  if (!bodies.empty() && history_restore(engine, std::span<const uint8_t, kHistorySize>(
                                                     image->header.history.data(), kHistorySize))) {
    // One builder serves globals, thread variables and stack, so objects the file shares between
    // tables stay shared.
    ValueBuilder build(engine, image->values.objects);
    engine.interp.globals.clear();
    make_values(build, image->values.globals, kScopeGlobal, engine.interp.globals.entries);
    apply_thread(engine, *image, bodies, build);
    // A file without a thumbnail keeps the thumbnail already in `Saves`.
    if (image->thumbnail.width > 0) s.thumbnail = std::move(image->thumbnail);
    s.header.text = image->header.text;
    s.restored = true;
    s.start_value = image->header.start_value;
    s.music = image->header.music;
    engine.interp.line_read = true;
  } else {
    debug_logf(engine, "load : %s is not a whole save", s.load_path.c_str());
  }
  // The snapshot is dropped whether or not the restore succeeded.
  save_snapshot_clear(s);
  engine.window->requests.save_allowed = true;
  s.points_enabled = true;
  // Volumes are restored before the menu refresh, and the music is restarted after it, only when
  // the restore succeeded.
  if (s.restored) sound_restore_volumes(engine, sound_of(s.music));
  // The current thread is pointed back at the main thread, whose frames `apply_thread` rebuilt.
  engine.interp.thread = engine.interp.threads.find(0);
  menu_refresh(engine);
  if (s.restored) sound_restart_music(engine, sound_of(s.music));
}

bool save_restored(const Engine& engine) { return engine.saves->restored; }
int32_t save_start_value(const Engine& engine) { return engine.saves->start_value; }

// ---- Named dialogs ----

namespace {

// The dialog starts in the folder of the last choice, else the writable "savedata" folder, else
// ".". A save proposes a file name built from the save text and the current time, turned into
// UTF-8.
std::optional<std::string> named_dialog(Engine& engine, bool saving) {
  Saves& s = *engine.saves;
  FileDialogDesc dialog;
  dialog.kind = saving ? FileDialogKind::kSave : FileDialogKind::kOpen;
  dialog.title = saving ? "データに名前を指定してセーブ" : "データの名前を指定してロード";
  dialog.folder =
      !s.dialog_folder.empty() ? s.dialog_folder : writable_path(engine, "savedata").value_or(".");
  dialog.patterns = {"*.sav"};
  if (saving) {
    const LocalTime t = local_time_now();
    dialog.file_name = cp932_to_utf8_lossy(
        named_save_file_name(s.header.text, {t.year, t.month, t.day, t.hour, t.minute, t.second}));
  }
  const std::optional<std::string> chosen = engine.platform.file_dialog(dialog);
  if (!chosen) return std::nullopt;
  // The length is measured in CP932 bytes, or in UTF-8 bytes when the path cannot be converted;
  // 192 bytes or more is refused with an error box.
  if (utf8_to_cp932(*chosen).value_or(*chosen).size() >= kNamedPathLimit) {
    error_box(engine, sjis("ファイル名が長すぎます"));
    return std::nullopt;
  }
  const size_t slash = chosen->rfind('/');
  // Remembers the folder of the chosen file for the next dialog.
  if (slash != std::string::npos) s.dialog_folder = chosen->substr(0, slash);
  return chosen;
}

}  // namespace

// `just_loaded` is cleared even when the write fails; -1 means cancelled or not written.
int32_t named_save(Engine& engine) {
  const std::optional<std::string> path = named_dialog(engine, true);
  if (!path) return -1;
  const bool written = save_file_write(engine, *path);
  engine.saves->just_loaded = false;
  return written ? 0 : -1;
}

// Only the magic is checked here; the full parse waits for `save_file_restore`.
int32_t named_load(Engine& engine) {
  const std::optional<std::string> path = named_dialog(engine, false);
  if (!path) return -1;
  const std::optional<std::string> bytes = read_file(*path, kSaveFileLimit);
  if (!bytes || !save_magic_matches(bytes_of(*bytes))) return -1;
  save_request_load(engine, *path);
  return 0;
}

// ---- System data ----

void system_data_read(Engine& engine) {
  Saves& s = *engine.saves;
  VariableTable& persistent = engine.interp.persistent;
  // Cleared first, so a missing or unreadable file leaves the persistent table empty.
  persistent.clear();
  persistent.entries.reserve(kTableSpare);
  const auto path = writable_path(engine, kSystemDataFile);
  if (!path) return;
  const std::optional<std::string> bytes = read_file(*path, kSaveFileLimit);
  if (!bytes) return;
  SystemImage image;
  switch (system_data_parse(bytes_of(*bytes), image)) {
    case SystemRead::kMissing:
      return;
    case SystemRead::kDamaged:
      // A damaged file keeps none of its flags: bytes of unknown meaning would raise flags the
      // player never saw.
      s.flags.fill(0);
      debug_log(engine, sjis("エターナルフラグの読み込みに失敗しました"));
      return;
    case SystemRead::kRead:
      break;
  }
  // On success the flags and the persistent values both come from the file, the values rebuilt
  // with persistent scope.
  s.flags = image.flags;
  ValueBuilder build(engine, image.values.objects);
  make_values(build, image.values.globals, kScopePersistent, persistent.entries);
}

void system_data_write(Engine& engine) {
  if (loading_and_saving_disabled(engine)) return;
  const std::vector<ScriptValue>& persistent = engine.interp.persistent.entries;
  // Nothing is written while there are no persistent values, whatever the flags hold.
  if (persistent.empty()) return;
  const auto path = writable_path(engine, kSystemDataFile);
  if (!path) return;
  const std::vector<uint8_t> file = system_data_bytes(engine.saves->flags, persistent);
  std::string why;
  if (!store_file(*path, file, why)) debug_logf(engine, "system data : %s", why.c_str());
}

// Writes the system data before freeing the snapshot and the thumbnail.
void saves_release(Engine& engine) {
  system_data_write(engine);
  save_snapshot_clear(*engine.saves);
  engine.saves->thumbnail = SaveThumbnail();
}

}  // namespace vostel
