// The bytes of save files and of the system data: writing them from the engine's values, and
// reading them back into a checked staging copy that the engine applies only when the whole file
// is sound. Nothing here takes an Engine, so every rule of the layout is tested on its own.
//
// Values are written field by field: no struct goes to a file as it lies in memory, so no
// address leaks into a file, and every word without a meaning is written as 0, which makes the
// files of two equal states equal byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

namespace vostel {

inline constexpr char kSaveMagic[16] = "VostelSavV1.102";
inline constexpr char kSystemMagic[16] = "VostelSysV1.100";
inline constexpr size_t kSaveHeaderSize = 40912;
inline constexpr size_t kSaveTextSize = 128;
inline constexpr size_t kHistorySize = 40000;
inline constexpr size_t kHistoryOffset = 912;
inline constexpr size_t kStartValueOffset = 908;
inline constexpr size_t kFrameRecordSize = 168;
inline constexpr size_t kValueRecordSize = 16;
inline constexpr size_t kSaveFrameLimit = 256;
inline constexpr size_t kMusicNameSize = 256;
inline constexpr size_t kSystemHeaderSize = 40024;
inline constexpr size_t kFlagSlots = 10000;
// The length of the call instruction: a snapshot's top frame goes back by it, so that the
// `save_point` call that took it runs again after a load.
inline constexpr int32_t kCallInstructionSize = 8;

// The music and script volumes a save holds.
struct SaveMusic {
  std::string name;       // empty when no music plays
  std::string loop_name;  // the loop part, or empty
  int32_t music_volume = 0;
  int32_t music_loop = 0;
  int32_t voice_volume = 0;
  std::array<int32_t, 4> sound_volume{};  // "sound", "sound2" … "sound4"
};

struct SaveHeader {
  std::string text;  // at most 127 bytes; what follows a zero is dropped
  SaveMusic music;
  int32_t start_value = 0;
  std::vector<uint8_t> history = std::vector<uint8_t>(kHistorySize);
};

// A call frame as a save stores it: code addresses as offsets from the module body's start
// (0 for a target that is not set).
struct SaveFrame {
  std::string module;  // normalised module name, at most 127 bytes
  int32_t code = 0;
  int32_t base = 0;
  int32_t top = 0;
  int32_t discard = 0;
  int32_t line = 0;
  int32_t skip_decide = 0;
  int32_t skip_cancel = 0;
  int32_t skip_middle = 0;
  int32_t break_target = 0;
  int32_t exit_target = 0;
};

struct SaveThumbnail {
  int32_t width = 0;  // 0: none
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top first, blue, green, red
};

// The value tables of a save, in the order the file keeps them.
struct SaveTables {
  std::span<const ScriptValue> globals;
  std::span<const ScriptValue> thread;
  std::span<const ScriptValue> stack;
};

// The whole save file.
std::vector<uint8_t> save_file_bytes(const SaveHeader& header, const SaveThumbnail& thumbnail,
                                     std::span<const SaveFrame> frames, const SaveTables& tables);
// The system data file: the flag set and the persistent variables.
std::vector<uint8_t> system_data_bytes(std::span<const uint32_t, kFlagSlots> flags,
                                       std::span<const ScriptValue> persistent);

// ---- Reading ----

// A string or array of the object area, read out. Sharing is kept by index: every value (and
// string-array element) that referred to one offset refers to one StoredObject.
struct StoredObject {
  uint8_t type = kTypeString;  // kTypeString … kTypeStringArray
  std::string text;            // strings: the bytes before the terminating zero
  int32_t extent1 = 1, extent2 = 1, extent3 = 1;
  std::vector<uint32_t> words;    // int and float arrays: the elements' bits
  std::vector<int32_t> elements;  // string arrays: object indexes, -1 for an element unset
};

struct StoredValue {
  uint32_t hash = 0;
  uint8_t type = kTypeInt;
  uint32_t payload = 0;  // ints and floats
  int32_t object = -1;   // the others: index into the objects
};

struct StoredValues {
  std::vector<StoredValue> globals;
  std::vector<StoredValue> thread;
  std::vector<StoredValue> stack;
  std::vector<StoredObject> objects;
};

// A save file read whole and checked: every count, offset and name lies inside the file.
struct SaveImage {
  SaveHeader header;
  SaveThumbnail thumbnail;
  std::vector<SaveFrame> frames;  // 0 … D
  StoredValues values;
};

// nullopt for anything but a complete, consistent save file.
std::optional<SaveImage> save_parse(std::span<const uint8_t> file);
// The save text of a file whose magic matches (the header alone is looked at).
std::optional<std::string> save_peek_text(std::span<const uint8_t> file);
bool save_magic_matches(std::span<const uint8_t> file);
// The thumbnail of a file whose header and thumbnail are there; nullopt when either is not, or
// when it has none.
std::optional<SaveThumbnail> save_peek_thumbnail(std::span<const uint8_t> file);

struct SystemImage {
  std::array<uint32_t, kFlagSlots> flags{};
  StoredValues values;  // the persistent variables are `globals`
};
enum class SystemRead { kMissing, kDamaged, kRead };
// A file shorter than its header counts as missing; a wrong magic or short tables as damaged.
SystemRead system_data_parse(std::span<const uint8_t> file, SystemImage& out);

// True when the history buffer's entries can be walked back from its end: each ends with a
// zero byte and a 16-bit length that counts its bytes plus 3; a length of 0, or fewer than 3
// bytes left, ends the walk.
bool history_chain_valid(std::span<const uint8_t, kHistorySize> history);

// ---- Name flags ----

// The name cut at its first ".", ASCII letters lowered (double-byte characters kept), hashed.
uint32_t flag_key(std::string_view name);
// 0 when raised (or already raised), -1 when the set is full without it.
int32_t flag_raise(std::span<uint32_t, kFlagSlots> flags, uint32_t key);
bool flag_raised(std::span<const uint32_t, kFlagSlots> flags, uint32_t key);

// ---- Thumbnails ----

// A w x h thumbnail of a full-colour picture (`stride` bytes a row): each pixel the average,
// rounded down, of four pixels spread over its block of the source.
std::vector<uint8_t> thumbnail_capture(const uint8_t* bits, int32_t width, int32_t height,
                                       int32_t stride, int32_t w, int32_t h);

// ---- Names and times ----

struct SaveStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "%02d/%02d/%02d %02d:%02d:%02d" (year modulo 100 first).
std::string save_time_text(const SaveStamp& t);
// "%02d/%02d/%02d %02d:%02d:%02d" as month/day/year and the time.
std::string date_time_text(const SaveStamp& t);
// The file name the named save proposes (Shift-JIS): the save text and the time, with the
// characters a file name cannot hold replaced by their double-byte forms, character by
// character so that second bytes of double-byte characters stay untouched.
std::string named_save_file_name(std::string_view save_text, const SaveStamp& t);

}  // namespace vostel
