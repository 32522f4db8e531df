/*
 * Builds and parses save and system-data files. When writing, each value becomes a 16-byte record,
 * while `ObjectArea` lays out each distinct string or array once in an object area that records
 * refer to by offset. The file is then the fixed header, the thumbnail pixels, the frame records,
 * the record tables and the area. When reading, every size, offset and field is checked, and
 * `ObjectReader` resolves references into a table of `StoredObject`s in order of first use. It
 * refuses overlapping objects or one offset read as two types, and `engine_saves` turns that table
 * back into script values. Flag-key hashing, thumbnail downsampling and the time and file-name
 * texts live here as well.
 */
#include "persist/save_format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "common/byte_reader.h"
#include "common/encoding.h"
#include "common/name_hash.h"
#include "common/sjis.h"
#include "common/strformat.h"
#include "text/history.h"

namespace vostel {
namespace {

// ---- Writing ----

void store_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  // Little-endian, least significant byte first.
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void store_i32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
  store_u32(bytes, at, static_cast<uint32_t>(v));
}
// A text into a zero-filled field of `size` bytes; the last byte stays 0.
void store_text(std::vector<uint8_t>& bytes, size_t at, size_t size, std::string_view text) {
  // Relies on the field being zero-filled already; at most `size - 1` bytes are copied, so the
  // last byte stays 0.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(bytes.data() + at, text.data(), n);
}

// The object area of one file: each string and array once, at the offset where it was first
// referred to; later references get that offset. Objects are told apart by identity, so the
// values' own memory is never written to.
class ObjectArea {
 public:
  explicit ObjectArea(std::vector<uint8_t>& records) : records_(records) {}

  // A record is hash, type, then either the object's area offset and 0, or the scope and the
  // value's bits.
  void add_record(const ScriptValue& v) {
    put_u32le(records_, v.hash);
    put_u32le(records_, v.type);
    if (v.type == kTypeString) {
      put_u32le(records_, place_string(v.s));
      put_u32le(records_, 0);
    } else if (is_array_type(v.type)) {
      put_u32le(records_, place_array(v.a));
      put_u32le(records_, 0);
    } else {
      put_u32le(records_, v.scope);
      put_u32le(records_, v.bits());
    }
  }

  std::vector<uint8_t> take() { return std::move(area_); }

 private:
  uint32_t offset() const { return static_cast<uint32_t>(area_.size()); }

  uint32_t place_string(const ScriptString* s) {
    // A null string is recorded as 0xFFFFFFFF.
    if (!s) return 0xFFFFFFFFu;
    if (const auto it = placed_.find(s); it != placed_.end()) return it->second;
    const uint32_t at = offset();
    placed_.emplace(s, at);
    write_string(s, at);
    return at;
  }

  void write_string(const ScriptString* s, uint32_t at) {
    // An object's head is 0, its own offset and the text size with its NUL; an empty string is
    // stored as size 1, the NUL alone.
    const uint32_t size = s->size > 0 ? static_cast<uint32_t>(s->size) : 1;
    put_u32le(area_, 0);
    put_u32le(area_, at);
    put_u32le(area_, size);
    area_.insert(area_.end(), s->text, s->text + (size - 1));
    area_.push_back(0);
  }

  uint32_t place_array(const ScriptArray* a) {
    if (const auto it = placed_.find(a); it != placed_.end()) return it->second;
    const uint32_t at = offset();
    placed_.emplace(a, at);
    put_u32le(area_, 0);
    put_u32le(area_, at);
    // Extents are written outermost first, at offsets 8, 12 and 16 of the object, as
    // `ObjectReader::read` expects.
    put_u32le(area_, static_cast<uint32_t>(a->extent3));
    put_u32le(area_, static_cast<uint32_t>(a->extent2));
    put_u32le(area_, static_cast<uint32_t>(a->extent1));
    if (a->element != kTypeString) {
      // Int and float words follow directly at offset 20, then one 0 word, so the object is 24 + 4
      // × count bytes like a string array.
      for (uint32_t i = 0; i < a->count; ++i) put_u32le(area_, static_cast<uint32_t>(a->ints()[i]));
      put_u32le(area_, 0);
      return at;
    }
    put_u32le(area_, 0);
    // The element strings not stored yet follow the array directly, in element order.
    std::vector<const ScriptString*> behind;
    // New element strings are given offsets in advance, after the element table. For example, a
    // 2-element array at 0 puts its first new string "ab" at 32, and the next at 32 + 12 + 3 = 47.
    uint32_t next = at + 24 + 4 * a->count;
    for (uint32_t i = 0; i < a->count; ++i) {
      const ScriptString* s = a->strings()[i];
      if (!s) {
        put_u32le(area_, 0xFFFFFFFFu);
        continue;
      }
      // An element string already placed, or repeated within this array, reuses its offset; only
      // first sightings are queued.
      const auto [it, fresh] = placed_.emplace(s, next);
      if (fresh) {
        behind.push_back(s);
        next += 12 + static_cast<uint32_t>(s->size > 0 ? s->size : 1);
      }
      put_u32le(area_, it->second);
    }
    // Written in the same order their offsets were assigned, so each lands exactly where it was
    // promised.
    for (const ScriptString* s : behind) write_string(s, offset());
    return at;
  }

  std::vector<uint8_t>& records_;
  std::vector<uint8_t> area_;
  std::unordered_map<const void*, uint32_t> placed_;
};

// ---- Reading ----

bool is_terminated(std::span<const uint8_t> field) {
  // True when the field holds at least one NUL byte.
  return std::find(field.begin(), field.end(), uint8_t{0}) != field.end();
}
std::string text_of(std::span<const uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}
int32_t word_at(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(load_u32le(bytes.data() + at));
}

// The object area of a file, read on demand: an offset is read the first time a record refers
// to it, and must then always name an object of the same type. Objects may not overlap, so
// what is read never exceeds the area.
class ObjectReader {
 public:
  ObjectReader(std::span<const uint8_t> area, std::vector<StoredObject>& objects)
      : area_(area), objects_(objects) {}

  // The object index for a reference, or -1 when the reference is bad.
  int32_t object(uint32_t at, uint8_t type) {
    // A repeated offset must be used with the same type; one offset read as a string and as an
    // array, for example, is refused.
    if (const auto it = seen_.find(at); it != seen_.end()) {
      return objects_[static_cast<size_t>(it->second)].type == type ? it->second : -1;
    }
    StoredObject o;
    o.type = type;
    uint64_t used = 0;
    if (!read(at, o, used) || !claim(at, used)) return -1;
    const auto index = static_cast<int32_t>(objects_.size());
    seen_.emplace(at, index);
    objects_.push_back(std::move(o));
    if (type == kTypeStringArray) {
      // Element offsets are resolved after the array is in the table.
      std::vector<int32_t> elements = std::move(objects_.back().elements);
      for (int32_t& e : elements) {
        // -1 stands for a null element and is kept as it is.
        if (e == -1) continue;
        e = object(static_cast<uint32_t>(e), kTypeString);
        if (e < 0) return -1;
      }
      objects_[static_cast<size_t>(index)].elements = std::move(elements);
    }
    return index;
  }

 private:
  bool read(uint32_t at, StoredObject& o, uint64_t& used) {
    // `room` is 0 for an offset past the area, so every size check below fails.
    const uint64_t room = at <= area_.size() ? area_.size() - at : 0;
    const uint64_t head = o.type == kTypeString ? 12 : 24;
    if (room < head) return false;
    // Each object repeats its own offset at +4; an offset that does not point at an object's start
    // fails here.
    if (word_at(area_, at + 4) != static_cast<int32_t>(at)) return false;
    if (o.type == kTypeString) {
      const int32_t size = word_at(area_, at + 8);
      // The size counts the NUL, must be at least 1, must fit in the area, and the last byte must
      // be 0.
      if (size < 1 || static_cast<uint64_t>(size) > room - 12) return false;
      const uint8_t* text = area_.data() + at + 12;
      if (text[size - 1] != 0) return false;
      o.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size - 1));
      used = 12 + static_cast<uint64_t>(size);
      return true;
    }
    o.extent3 = word_at(area_, at + 8);
    o.extent2 = word_at(area_, at + 12);
    o.extent1 = word_at(area_, at + 16);
    if (o.extent1 < 1 || o.extent2 < 1 || o.extent3 < 1) return false;
    const uint64_t n = static_cast<uint64_t>(o.extent1) * static_cast<uint64_t>(o.extent2) *
                       static_cast<uint64_t>(o.extent3);
    // The element count is checked against the limit before anything is allocated; the product is
    // taken in 64 bits so that large extents cannot overflow.
    if (n > kArrayElementLimit || 24 + 4 * n > room) return false;
    used = 24 + 4 * n;
    // String arrays have a 0 word at 20 and elements from 24; int and float arrays have their
    // words from 20.
    const size_t first = o.type == kTypeStringArray ? at + 24 : at + 20;
    if (o.type == kTypeStringArray) {
      o.elements.resize(static_cast<size_t>(n));
      for (size_t i = 0; i < n; ++i) {
        const int32_t e = word_at(area_, first + 4 * i);
        // Element offsets below -1 are refused; other values are checked when they are resolved.
        if (e < -1) return false;
        o.elements[i] = e;
      }
    } else {
      o.words.resize(static_cast<size_t>(n));
      for (size_t i = 0; i < n; ++i) o.words[i] = load_u32le(area_.data() + first + 4 * i);
    }
    return true;
  }

  // Takes the bytes [at, at + size) for one object; false when they overlap another's.
  bool claim(uint32_t at, uint64_t size) {
    // Overlap test against the nearest claimed ranges on each side: with [0,40) claimed, a claim
    // at 32 fails because the earlier range ends past 32.
    const uint64_t end = at + size;
    auto next = claimed_.lower_bound(at);
    if (next != claimed_.end() && next->first < end) return false;
    if (next != claimed_.begin() && std::prev(next)->second > at) return false;
    claimed_.emplace(at, end);
    return true;
  }

  std::span<const uint8_t> area_;
  std::vector<StoredObject>& objects_;
  std::unordered_map<uint32_t, int32_t> seen_;
  std::map<uint64_t, uint64_t> claimed_;  // start → end
};

bool read_records(std::span<const uint8_t> bytes, ObjectReader& objects,
                  std::vector<StoredValue>& out) {
  // Trailing bytes short of a whole record are ignored; callers pass spans that are exact
  // multiples.
  const size_t n = bytes.size() / kValueRecordSize;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = bytes.data() + i * kValueRecordSize;
    StoredValue& v = out[i];
    v.hash = load_u32le(r);
    const uint32_t type = load_u32le(r + 4);
    // Types above the string-array type are refused.
    if (type > kTypeStringArray) return false;
    v.type = static_cast<uint8_t>(type);
    if (is_object_type(v.type)) {
      v.object = objects.object(load_u32le(r + 8), v.type);
      if (v.object < 0) return false;
    } else {
      // The scope word at +8 is not read; the table a record belongs to decides its scope.
      v.payload = load_u32le(r + 12);
    }
  }
  return true;
}

// Reads `count` records of 16 bytes; false (and the reader failed) when they are not there.
bool take_table(ByteReader& in, int32_t count, std::span<const uint8_t>& out) {
  if (count < 0) return false;
  return in.bytes(static_cast<uint64_t>(count) * kValueRecordSize, out);
}

bool read_frame(std::span<const uint8_t> r, SaveFrame& f) {
  const auto name = r.first(128);
  // The 128-byte module name must end in NUL within its field and must not be empty.
  if (!is_terminated(name)) return false;
  f.module = text_of(name);
  if (f.module.empty()) return false;
  int32_t* const fields[] = {&f.code,         &f.base,        &f.top,         &f.discard,
                             &f.line,         &f.skip_decide, &f.skip_cancel, &f.skip_middle,
                             &f.break_target, &f.exit_target};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = word_at(r, 128 + 4 * i);
  // Offsets and the stack base must not be negative, and a frame's top may not lie below its base.
  return f.code >= 0 && f.base >= 0 && f.top >= f.base;
}

}  // namespace

std::vector<uint8_t> save_file_bytes(const SaveHeader& header, const SaveThumbnail& thumbnail,
                                     std::span<const SaveFrame> frames, const SaveTables& tables) {
  std::vector<uint8_t> records;
  ObjectArea objects(records);
  for (const auto table : {tables.globals, tables.thread, tables.stack}) {
    for (const ScriptValue& v : table) objects.add_record(v);
  }
  const std::vector<uint8_t> area = objects.take();
  // A thumbnail whose pixel count does not match width × height × 3 is left out, and its size is
  // written as 0 × 0.
  const bool has_thumbnail =
      thumbnail.width > 0 && thumbnail.height > 0 &&
      thumbnail.pixels.size() ==
          static_cast<size_t>(thumbnail.width) * static_cast<size_t>(thumbnail.height) * 3;

  std::vector<uint8_t> file(kSaveHeaderSize, 0);
  std::memcpy(file.data(), kSaveMagic, sizeof kSaveMagic);
  store_text(file, 16, kSaveTextSize, header.text);
  // Stored as the index of the top frame: one frame gives 0.
  store_i32(file, 144, static_cast<int32_t>(frames.size()) - 1);
  store_i32(file, 148, has_thumbnail ? thumbnail.width : 0);
  store_i32(file, 152, has_thumbnail ? thumbnail.height : 0);
  store_u32(file, 156, static_cast<uint32_t>(tables.globals.size()));
  store_u32(file, 160, static_cast<uint32_t>(tables.thread.size()));
  store_u32(file, 164, static_cast<uint32_t>(tables.stack.size()));
  store_u32(file, 168, static_cast<uint32_t>(area.size()));
  store_text(file, 172, kMusicNameSize, header.music.name);
  store_text(file, 428, kMusicNameSize, header.music.loop_name);
  store_i32(file, 684, header.music.music_volume);
  store_i32(file, 692, header.music.music_loop);
  store_i32(file, 700, header.music.voice_volume);
  for (size_t i = 0; i < 4; ++i) store_i32(file, 804 + 4 * i, header.music.sound_volume[i]);
  store_i32(file, kStartValueOffset, header.start_value);
  // The history block is fixed-size; a shorter history leaves the rest of the block zero.
  std::copy_n(header.history.begin(), std::min(header.history.size(), kHistorySize),
              file.begin() + kHistoryOffset);

  // The order after the header is fixed: thumbnail pixels, frame records, the three record tables,
  // then the object area, as `save_parse` reads it.
  if (has_thumbnail) file.insert(file.end(), thumbnail.pixels.begin(), thumbnail.pixels.end());
  for (const SaveFrame& f : frames) {
    const size_t at = file.size();
    file.resize(at + kFrameRecordSize, 0);
    store_text(file, at, 128, f.module);
    const int32_t fields[] = {f.code,         f.base,        f.top,         f.discard,
                              f.line,         f.skip_decide, f.skip_cancel, f.skip_middle,
                              f.break_target, f.exit_target};
    for (size_t i = 0; i < std::size(fields); ++i) store_i32(file, at + 128 + 4 * i, fields[i]);
  }
  file.insert(file.end(), records.begin(), records.end());
  file.insert(file.end(), area.begin(), area.end());
  return file;
}

// Same scheme as a save: a header with counts and flag slots, then the records, then the object
// area.
std::vector<uint8_t> system_data_bytes(std::span<const uint32_t, kFlagSlots> flags,
                                       std::span<const ScriptValue> persistent) {
  std::vector<uint8_t> records;
  ObjectArea objects(records);
  for (const ScriptValue& v : persistent) objects.add_record(v);
  const std::vector<uint8_t> area = objects.take();
  std::vector<uint8_t> file(kSystemHeaderSize, 0);
  std::memcpy(file.data(), kSystemMagic, sizeof kSystemMagic);
  store_u32(file, 16, static_cast<uint32_t>(persistent.size()));
  store_u32(file, 20, static_cast<uint32_t>(area.size()));
  for (size_t i = 0; i < kFlagSlots; ++i) store_u32(file, 24 + 4 * i, flags[i]);
  file.insert(file.end(), records.begin(), records.end());
  file.insert(file.end(), area.begin(), area.end());
  return file;
}

bool save_magic_matches(std::span<const uint8_t> file) {
  // The magic is 16 bytes; shorter files never match.
  return file.size() >= sizeof kSaveMagic && std::memcmp(file.data(), kSaveMagic, 16) == 0;
}

std::optional<std::string> save_peek_text(std::span<const uint8_t> file) {
  if (!save_magic_matches(file) || file.size() < 16 + kSaveTextSize) return std::nullopt;
  // At most `kSaveTextSize - 1` bytes are read, cut at the first NUL.
  return text_of(file.subspan(16, kSaveTextSize - 1));
}

std::optional<SaveThumbnail> save_peek_thumbnail(std::span<const uint8_t> file) {
  if (!save_magic_matches(file) || file.size() < kSaveHeaderSize) return std::nullopt;
  SaveThumbnail t;
  t.width = word_at(file, 148);
  t.height = word_at(file, 152);
  if (t.width <= 0 || t.height <= 0) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(t.width) * static_cast<uint64_t>(t.height) * 3;
  // The pixels must fit after the header; nothing else in the file is checked.
  if (size > file.size() - kSaveHeaderSize) return std::nullopt;
  t.pixels.assign(file.begin() + kSaveHeaderSize,
                  file.begin() + static_cast<std::ptrdiff_t>(kSaveHeaderSize + size));
  return t;
}

std::optional<SaveImage> save_parse(std::span<const uint8_t> file) {
  if (!save_magic_matches(file) || file.size() < kSaveHeaderSize) return std::nullopt;
  SaveImage image;
  SaveHeader& h = image.header;
  const auto text = file.subspan(16, kSaveTextSize);
  const auto music = file.subspan(172, kMusicNameSize);
  const auto loop = file.subspan(428, kMusicNameSize);
  // Every text field must end in NUL within its bounds.
  if (!is_terminated(text) || !is_terminated(music) || !is_terminated(loop)) return std::nullopt;
  h.text = text_of(text);
  h.music.name = text_of(music);
  h.music.loop_name = text_of(loop);
  h.music.music_volume = word_at(file, 684);
  h.music.music_loop = word_at(file, 692);
  h.music.voice_volume = word_at(file, 700);
  for (size_t i = 0; i < 4; ++i) h.music.sound_volume[i] = word_at(file, 804 + 4 * i);
  h.start_value = word_at(file, kStartValueOffset);
  std::copy_n(file.begin() + kHistoryOffset, kHistorySize, h.history.begin());
  if (!history_chain_valid(std::span<const uint8_t, kHistorySize>(h.history))) return std::nullopt;

  const int32_t depth = word_at(file, 144);
  const int32_t width = word_at(file, 148);
  const int32_t height = word_at(file, 152);
  const int32_t globals = word_at(file, 156);
  const int32_t thread = word_at(file, 160);
  const int32_t stack = word_at(file, 164);
  const int32_t area_size = word_at(file, 168);
  // Depth is the top frame's index and must be under `kSaveFrameLimit`.
  if (depth < 0 || static_cast<size_t>(depth) >= kSaveFrameLimit) return std::nullopt;
  if (width < 0 || height < 0 || area_size < 0) return std::nullopt;

  ByteReader in(file);
  in.seek(kSaveHeaderSize);
  if (width > 0) {
    std::span<const uint8_t> pixels;
    if (!in.bytes(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3, pixels)) {
      return std::nullopt;
    }
    image.thumbnail = {width, height, std::vector<uint8_t>(pixels.begin(), pixels.end())};
  }
  std::span<const uint8_t> frames;
  if (!in.bytes(static_cast<size_t>(depth + 1) * kFrameRecordSize, frames)) return std::nullopt;
  image.frames.resize(static_cast<size_t>(depth) + 1);
  for (size_t i = 0; i < image.frames.size(); ++i) {
    if (!read_frame(frames.subspan(i * kFrameRecordSize, kFrameRecordSize), image.frames[i])) {
      return std::nullopt;
    }
  }
  std::span<const uint8_t> g, t, s, area;
  if (!take_table(in, globals, g) || !take_table(in, thread, t) || !take_table(in, stack, s) ||
      !in.bytes(static_cast<size_t>(area_size), area) || in.remaining() != 0) {
    return std::nullopt;
  }
  // The stack the frames use is the one stored: the top frame's top is its size.
  for (const SaveFrame& f : image.frames) {
    // No frame may reach above the stored stack, and the top frame's top must equal its size,
    // matching how `save_snapshot_take` cut the stack.
    if (f.top > stack) return std::nullopt;
  }
  if (image.frames.back().top != stack) return std::nullopt;
  ObjectReader objects(area, image.values.objects);
  // One reader serves all three tables, so an object shared between globals and the stack becomes
  // a single entry.
  if (!read_records(g, objects, image.values.globals) ||
      !read_records(t, objects, image.values.thread) ||
      !read_records(s, objects, image.values.stack)) {
    return std::nullopt;
  }
  return image;
}

SystemRead system_data_parse(std::span<const uint8_t> file, SystemImage& out) {
  // A file shorter than the header counts as missing, not damaged.
  if (file.size() < kSystemHeaderSize) return SystemRead::kMissing;
  if (std::memcmp(file.data(), kSystemMagic, sizeof kSystemMagic) != 0) return SystemRead::kDamaged;
  // Flags are read before the tables are checked; on a damaged result the caller discards them.
  for (size_t i = 0; i < kFlagSlots; ++i) out.flags[i] = load_u32le(file.data() + 24 + 4 * i);
  ByteReader in(file);
  in.seek(kSystemHeaderSize);
  const int32_t count = word_at(file, 16);
  const int32_t area_size = word_at(file, 20);
  std::span<const uint8_t> records, area;
  if (area_size < 0 || !take_table(in, count, records) ||
      !in.bytes(static_cast<size_t>(area_size), area)) {
    return SystemRead::kDamaged;
  }
  ObjectReader objects(area, out.values.objects);
  if (!read_records(records, objects, out.values.globals)) return SystemRead::kDamaged;
  return SystemRead::kRead;
}

bool history_chain_valid(std::span<const uint8_t, kHistorySize> history) {
  return history_valid(history);
}

// ASCII letters are lowercased and the key stops at the first '.' or NUL. Double-byte characters
// are kept as they are, so "Flag.A" and "flag" give the same key.
uint32_t flag_key(std::string_view name) {
  std::string key;
  for (size_t i = 0; i < name.size();) {
    const size_t n = sjis_char_len(name, i);
    if (n == 1) {
      const char c = name[i];
      if (c == '.' || c == '\0') break;
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    } else {
      key.append(name.substr(i, n));
    }
    i += n;
  }
  return name_hash(key);
}

// Slots fill from the front, and the first 0 slot ends the used ones; -1 when every slot holds
// another key.
int32_t flag_raise(std::span<uint32_t, kFlagSlots> flags, uint32_t key) {
  for (uint32_t& slot : flags) {
    if (slot == key) return 0;
    if (slot == 0) {
      slot = key;
      return 0;
    }
  }
  return -1;
}

// Stops at the first empty slot, since `flag_raise` never leaves a gap.
bool flag_raised(std::span<const uint32_t, kFlagSlots> flags, uint32_t key) {
  for (const uint32_t slot : flags) {
    if (slot == 0) return false;
    if (slot == key) return true;
  }
  return false;
}

std::vector<uint8_t> thumbnail_capture(const uint8_t* bits, int32_t width, int32_t height,
                                       int32_t stride, int32_t w, int32_t h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  // `bw` and `dw` are the source rows and columns per thumbnail pixel; the four sample points lie
  // at fifths of that cell.
  const int64_t bw = height / h;
  const int64_t dw = width / w;
  // For a 640 × 480 page and a 160 × 120 thumbnail, dw = bw = 4, so dx = {0,3,1,2}, dy =
  // {0,1,2,3}, and the samples are (0,0), (3,1), (1,2) and (2,3).
  const int64_t dx[4] = {dw / 5, (4 * dw) / 5, (2 * dw) / 5, (3 * dw) / 5};
  const int64_t dy[4] = {bw / 5, (2 * bw) / 5, (3 * bw) / 5, (4 * bw) / 5};
  uint8_t* to = out.data();
  for (int64_t i = 0; i < h; ++i) {
    const int64_t y0 = (i * height) / h;
    for (int64_t j = 0; j < w; ++j, to += 3) {
      const int64_t x0 = (j * width) / w;
      unsigned sum[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Samples are clamped to the last pixel, so cells at the right and bottom edges stay
        // inside the page.
        const int64_t x = std::min<int64_t>(x0 + dx[k], width - 1);
        const int64_t y = std::min<int64_t>(y0 + dy[k], height - 1);
        const uint8_t* p = bits + y * stride + x * 3;
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
      }
      // The average of the four samples, per channel.
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(sum[c] >> 2);
    }
  }
  return out;
}

std::string save_time_text(const SaveStamp& t) {
  // Two-digit year first: yy/mm/dd hh:mm:ss.
  return str_printf("%02d/%02d/%02d %02d:%02d:%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                    t.second);
}

std::string date_time_text(const SaveStamp& t) {
  // Month first: mm/dd/yy hh:mm:ss.
  return str_printf("%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day, t.year % 100, t.hour, t.minute,
                    t.second);
}

std::string named_save_file_name(std::string_view save_text, const SaveStamp& t) {
  // In the order of the engine's table: \ / : , ; * ? ' < > | and their double-byte forms.
  static constexpr std::string_view kFrom = "\\/:,;*?'<>|";
  static constexpr const char* kTo[] = {"￥", "／", "：", "，", "；", "＊",
                                        "？", "”",  "＜", "＞", "｜"};
  // Seconds are left out of the proposed name; the save text is cut at its first NUL.
  const std::string format = sjis("%s（%02d年%02d月%02d日 %02d時%02d分）.sav");
  const std::string raw(save_text.substr(0, save_text.find('\0')));
  const std::string name =
      str_printf(format.c_str(), raw.c_str(), t.year % 100, t.month, t.day, t.hour, t.minute);
  std::string out;
  out.reserve(name.size() + 16);
  for (size_t i = 0; i < name.size();) {
    const size_t n = sjis_char_len(name, i);
    // Only single-byte characters are matched, so the second byte of a double-byte character is
    // never replaced; a ':' in the text becomes "：".
    const size_t which = n == 1 ? kFrom.find(name[i]) : std::string_view::npos;
    if (which != std::string_view::npos) {
      out.append(sjis(kTo[which]));
    } else {
      out.append(name, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace vostel
