// The save and system-data layouts on their own: sizes, sharing of objects, text arrays, and the
// reader refusing every truncated or inconsistent file instead of reading past it.
#include "persist/save_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/byte_reader.h"
#include "common/encoding.h"
#include "script/memory.h"
#include "support/script_test.h"

namespace vostel {
namespace {

// Values built and freed through a throw-away engine.
struct Values {
  test::ScriptGame game;
  std::vector<ScriptValue> globals;
  std::vector<ScriptValue> thread;
  std::vector<ScriptValue> stack;

  // Runs before the members are destroyed, so game and its engine still exist while every value in
  // the three tables drops its reference; a copy made by share() holds its own reference, so
  // destroying both copies stays balanced.
  ~Values() {
    for (auto* table : {&globals, &thread, &stack}) {
      for (ScriptValue& v : *table) value_destroy(v);
    }
  }
  ScriptValue text(uint32_t hash, std::string_view t) {
    ScriptValue v;
    v.hash = hash;
    v.type = kTypeString;
    v.s = string_from(game.engine, t);
    return v;
  }
  ScriptValue array(uint32_t hash, uint8_t element, int32_t n) {
    ScriptValue v;
    v.hash = hash;
    // Any element code other than kTypeInt gives a text array.
    v.type = element == kTypeInt ? kTypeIntArray : kTypeStringArray;
    v.a = array_new(game.engine, element, n, 1, 1);
    return v;
  }
  // A copy that shares the object.
  static ScriptValue share(const ScriptValue& v, uint32_t hash) {
    ScriptValue out = v;
    out.hash = hash;
    // The extra reference pairs with the second value_destroy that the destructor makes for this
    // copy.
    value_ref(out);
    return out;
  }
  SaveTables tables() const { return {globals, thread, stack}; }
};

// A single frame whose top is checked by the reader against the stack table, so callers pass a top
// that fits their stack.
std::vector<SaveFrame> one_frame(int32_t top) {
  SaveFrame f;
  f.module = "START.MJO";
  f.code = 10;
  f.top = top;
  return {f};
}

TEST(SaveFormatTest, SizeFollowsTheLayout) {
  Values v;
  v.globals.push_back(ScriptValue::of_int(5));
  v.globals.push_back(v.text(2, "abc"));       // 12 + 4
  v.stack.push_back(v.array(3, kTypeInt, 4));  // 24 + 16
  SaveThumbnail thumb{4, 2, std::vector<uint8_t>(4 * 2 * 3, 7)};
  const SaveHeader header;
  const auto frames = one_frame(1);
  const std::vector<uint8_t> file = save_file_bytes(header, thumb, frames, v.tables());
  // Header, 24 thumbnail bytes (4 x 2 x 3), one 168-byte frame, three 16-byte value records, then
  // the 56-byte object area; the int global adds a record but no object.
  EXPECT_EQ(file.size(), kSaveHeaderSize + 24 + 168 + 3 * 16 + 16 + 40);
  // The 16 bytes compared include the literal's terminating zero.
  EXPECT_EQ(std::memcmp(file.data(), "VostelSavV1.102", 16), 0);
  // Offset 168 holds the object area's size: 12 + 4 for "abc" with its zero, plus 24 + 16 for four
  // 4-byte ints.
  EXPECT_EQ(load_u32le(&file[168]), 56u);
}

TEST(SaveFormatTest, SharedObjectsAreStoredOnceAndStaySharedAfterReading) {
  Values v;
  v.globals.push_back(v.array(1, kTypeInt, 3));
  v.globals[0].a->ints()[2] = 42;
  v.globals.push_back(Values::share(v.globals[0], 2));
  v.thread.push_back(v.text(3, "same"));
  v.stack.push_back(Values::share(v.thread[0], 4));
  const auto frames = one_frame(1);
  const std::vector<uint8_t> file = save_file_bytes({}, {}, frames, v.tables());
  // One array (24 + 12) and one text (12 + 5).
  EXPECT_EQ(load_u32le(&file[168]), 36u + 17u);
  const std::optional<SaveImage> image = save_parse(file);
  ASSERT_TRUE(image);
  const StoredValues& s = image->values;
  ASSERT_EQ(s.objects.size(), 2u);
  // Sharing survives as equal indices into s.objects.
  EXPECT_EQ(s.globals[0].object, s.globals[1].object);
  EXPECT_EQ(s.thread[0].object, s.stack[0].object);
  EXPECT_EQ(s.objects[static_cast<size_t>(s.globals[0].object)].words[2], 42u);
  EXPECT_EQ(s.objects[static_cast<size_t>(s.thread[0].object)].text, "same");
}

TEST(SaveFormatTest, TextArrayElementsFollowTheArrayAndAnUnsetOneIsMinusOne) {
  Values v;
  v.globals.push_back(v.array(1, kTypeString, 3));
  ScriptArray* a = v.globals[0].a;
  // Element 0 already holds a text from array_new; it is released before being replaced so
  // reference counts stay even.
  string_unref(a->strings()[0]);
  a->strings()[0] = string_from(v.game.engine, "x");
  ScriptString* unset = a->strings()[1];
  // Emptied only for the save, then put back, so the destructor still frees the original text.
  a->strings()[1] = nullptr;
  const auto frames = one_frame(0);
  const std::vector<uint8_t> file = save_file_bytes({}, {}, frames, v.tables());
  a->strings()[1] = unset;
  // The object area is the file's last part, so its start is the file size minus the size stored
  // at offset 168.
  const size_t area = file.size() - load_u32le(&file[168]);
  // The array (24 + 12), then its two element texts right behind it.
  EXPECT_EQ(load_u32le(&file[area + 24]), 36u);
  EXPECT_EQ(load_u32le(&file[area + 28]), 0xFFFFFFFFu);
  // Element 2 follows the 12 + 2 bytes of the text "x".
  EXPECT_EQ(load_u32le(&file[area + 32]), 36u + 14u);
  const std::optional<SaveImage> image = save_parse(file);
  ASSERT_TRUE(image);
  const StoredObject& o =
      image->values.objects[static_cast<size_t>(image->values.globals[0].object)];
  ASSERT_EQ(o.elements.size(), 3u);
  EXPECT_EQ(o.elements[1], -1);
  EXPECT_EQ(image->values.objects[static_cast<size_t>(o.elements[0])].text, "x");
}

// A file with every kind of part, for the damage tests.
std::vector<uint8_t> full_file(Values& v) {
  v.globals.push_back(ScriptValue::of_int(1));
  v.globals.push_back(v.array(2, kTypeString, 2));
  v.thread.push_back(v.text(3, "thread"));
  v.stack.push_back(v.array(4, kTypeInt, 5));
  // The second stack value shares the text array held by globals[1], so the file holds one shared
  // object across tables.
  v.stack.push_back(Values::share(v.globals[1], 5));
  SaveHeader header;
  header.text = "text";
  SaveThumbnail thumb{2, 2, std::vector<uint8_t>(12, 1)};
  std::vector<SaveFrame> frames = one_frame(0);
  frames.push_back(frames[0]);
  // The second frame's top equals the two stack values, the largest the reader accepts.
  frames[1].top = 2;
  return save_file_bytes(header, thumb, frames, v.tables());
}

TEST(SaveFormatTest, EveryTruncationIsRefused) {
  Values v;
  const std::vector<uint8_t> file = full_file(v);
  ASSERT_TRUE(save_parse(file));
  for (size_t n = 0; n < file.size(); ++n) {
    // Every prefix, including the empty one, must be refused.
    EXPECT_FALSE(save_parse(std::span(file).first(n))) << n;
  }
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  // One trailing byte is refused as well, so the length must match exactly.
  EXPECT_FALSE(save_parse(longer));
}

TEST(SaveFormatTest, DamagedCountsAndOffsetsAreRefused) {
  Values v;
  const std::vector<uint8_t> file = full_file(v);
  const size_t area = file.size() - load_u32le(&file[168]);
  // Five 16-byte value records (two globals, one thread, two stack) sit directly before the object
  // area.
  const size_t records = area - 5 * 16;
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"depth 256", 144, 256},
      {"depth -1", 144, 0xFFFFFFFF},
      {"thumbnail width huge", 148, 0x7FFFFFFF},
      {"thumbnail height negative", 152, 0xFFFFFFFF},
      {"globals huge", 156, 0x10000000},
      {"thread negative", 160, 0xFFFFFFFF},
      {"stack one more", 164, 3},
      {"area huge", 168, 0x7FFFFFFF},
      {"text unterminated", 143, 0x41414141},
      {"history chain", kHistoryOffset + kHistorySize - 4, 0xFFFF0000},
      {"frame top above the stack", kSaveHeaderSize + 12 + 136, 9},
      {"type 6", records + 16 + 4, 6},
      {"object outside the area", records + 16 + 8, 0x100000},
      {"object of two types", records + 64 + 8, load_u32le(&file[records + 32 + 8])},
      {"own offset wrong", area + 4, 1},
      {"extent zero", area + 8, 0},
      {"element outside", area + 24, 0x7FFFFFF0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = file;
    // Writes the value little-endian over four bytes at the chosen offset.
    for (int i = 0; i < 4; ++i)
      bad[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
    EXPECT_FALSE(save_parse(bad)) << c.what;
  }
}

TEST(SaveFormatTest, RandomDamageNeverReadsOutside) {
  Values v;
  const std::vector<uint8_t> file = full_file(v);
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bad = file;
    // Positions are drawn only from the first 144 bytes and from everything after the history
    // block; a value of 144 or more is shifted past the history. The result is ignored: the test
    // only needs parsing to stay inside the buffer.
    const size_t at = random() % (bad.size() - kHistoryOffset - kHistorySize + 144);
    const size_t pos = at < 144 ? at : at - 144 + kHistoryOffset + kHistorySize;
    bad[pos] = static_cast<uint8_t>(random());
    (void)save_parse(bad);
  }
}

TEST(SaveFormatTest, HistoryChains) {
  std::vector<uint8_t> h(kHistorySize, 0);
  auto chain = [&] {
    // The whole zero-filled block is accepted as a chain.
    return history_chain_valid(std::span<const uint8_t, kHistorySize>(h.data(), kHistorySize));
  };
  EXPECT_TRUE(chain());
  // "ab", its zero and length 5 at the end; then one before it.
  const uint8_t entry[] = {'a', 'b', 0, 5, 0};
  std::memcpy(&h[kHistorySize - 5], entry, 5);
  std::memcpy(&h[kHistorySize - 10], entry, 5);
  EXPECT_TRUE(chain());
  // Overwrites the zero that ends the last entry's text.
  h[kHistorySize - 3] = 'x';
  EXPECT_FALSE(chain());
  h[kHistorySize - 3] = 0;
  // A length of 0xFFFF reaches beyond the block.
  h[kHistorySize - 2] = 0xFF;
  h[kHistorySize - 1] = 0xFF;
  EXPECT_FALSE(chain());
}

TEST(SaveFormatTest, SystemDataKeepsFlagsAndPersistentValues) {
  Values v;
  std::array<uint32_t, kFlagSlots> flags{};
  flags[0] = 99;
  v.globals.push_back(v.text(1, "seen"));
  v.globals.push_back(Values::share(v.globals[0], 2));
  const std::vector<uint8_t> file = system_data_bytes(flags, v.globals);
  // Two 16-byte records and one shared text of 12 + 5 bytes for "seen".
  EXPECT_EQ(file.size(), kSystemHeaderSize + 2 * 16 + 17);
  SystemImage image;
  ASSERT_EQ(system_data_parse(file, image), SystemRead::kRead);
  EXPECT_EQ(image.flags[0], 99u);
  ASSERT_EQ(image.values.globals.size(), 2u);
  EXPECT_EQ(image.values.globals[0].object, image.values.globals[1].object);
  for (size_t n = 0; n < file.size(); ++n) {
    SystemImage cut;
    // No truncation may read as a whole file, though it may be reported as either missing or
    // damaged.
    EXPECT_NE(system_data_parse(std::span(file).first(n), cut), SystemRead::kRead) << n;
  }
  std::vector<uint8_t> bad = file;
  bad[0] = 'X';
  SystemImage damaged;
  // A wrong first byte is told apart from a short file as kDamaged.
  EXPECT_EQ(system_data_parse(bad, damaged), SystemRead::kDamaged);
}

TEST(SaveFormatTest, FlagsAreKeyedByNameWithoutExtensionOrCase) {
  std::array<uint32_t, kFlagSlots> flags{};
  EXPECT_EQ(flag_raise(flags, flag_key("ev01.png")), 0);
  EXPECT_TRUE(flag_raised(flags, flag_key("EV01")));
  EXPECT_FALSE(flag_raised(flags, flag_key("ev02")));
  // Fills the remaining kFlagSlots - 1 slots with distinct keys.
  for (uint32_t k = 1; k < kFlagSlots; ++k) ASSERT_EQ(flag_raise(flags, 1000000 + k), 0);
  // A new key finds no free slot, yet an already raised key still succeeds on the next line.
  EXPECT_EQ(flag_raise(flags, 7), -1);
  EXPECT_EQ(flag_raise(flags, flag_key("Ev01.bmp")), 0);
  EXPECT_FALSE(flag_raised(flags, 7));
}

TEST(SaveFormatTest, NamedSaveNameReplacesCharactersByCharacter) {
  const SaveStamp t{2026, 1, 5, 14, 3, 0};
  // The slash becomes a full-width one, and the stamp is appended with a two-digit year.
  EXPECT_EQ(cp932_to_utf8_lossy(named_save_file_name("a/b", t)),
            "a／b（26年01月05日 14時03分）.sav");
  // The second byte of a double-byte character may be 0x5C: it stays as it is.
  EXPECT_EQ(named_save_file_name(sjis("表"), t).substr(0, 2), sjis("表"));
  // The same stamp in two orders: year first for the save time, month first for the date.
  EXPECT_EQ(save_time_text(t), "26/01/05 14:03:00");
  EXPECT_EQ(date_time_text(t), "01/05/26 14:03:00");
}

TEST(SaveFormatTest, ThumbnailAveragesFourPixelsOfEachBlock) {
  // 640 x 480 reduced to 160 x 120 makes 4 x 4 blocks; pixels hold three bytes, blue first.
  const int32_t w = 640, h = 480, stride = w * 3;
  std::vector<uint8_t> page(static_cast<size_t>(stride) * h, 0);
  // Block (0, 0): pixels (0,0), (3,1), (1,2), (2,3) carry 4, 8, 12, 16 in blue.
  const int points[4][3] = {{0, 0, 4}, {3, 1, 8}, {1, 2, 12}, {2, 3, 16}};
  for (const auto& p : points)
    page[static_cast<size_t>(p[1] * stride + p[0] * 3)] = static_cast<uint8_t>(p[2]);
  page[static_cast<size_t>(1 * stride + 1 * 3)] = 200;  // not sampled
  const std::vector<uint8_t> t = thumbnail_capture(page.data(), w, h, stride, 160, 120);
  ASSERT_EQ(t.size(), 160u * 120u * 3u);
  // (4 + 8 + 12 + 16) >> 2 gives 10; the 200 at (1, 1) is not among the four samples.
  EXPECT_EQ(t[0], (4 + 8 + 12 + 16) >> 2);
  // Byte 3 is the blue of thumbnail pixel (1, 0), whose block is all zero.
  EXPECT_EQ(t[3], 0);
}

}  // namespace
}  // namespace vostel
