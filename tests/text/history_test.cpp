// The message history: entries back to back at the buffer's end, walked by their lengths and
// zeros; pages found in both modes; the trim after a load; damaged buffers refused before use.
// Control records read back at their fixed positions.
#include "text/history.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/control_record.h"

namespace vostel {
namespace {

struct Entry {
  const char* bytes;
  bool record;
};

// The positions of the entries appended in order.
std::vector<int32_t> fill(History& h, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) history_append(h, e.bytes, e.record);
  std::vector<int32_t> pos;
  for (auto e = history_entry_before(h, kHistoryBytes); e; e = history_entry_before(h, e->pos)) {
    pos.insert(pos.begin(), e->pos);
  }
  return pos;
}

TEST(HistoryTest, AnEntryEndsAtTheBufferEndAndPushesTheOthersBack) {
  History h;
  history_append(h, "\\w", false);
  history_append(h, "0123456789", false);
  const auto newest = history_entry_before(h, kHistoryBytes);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->length, 13);
  EXPECT_EQ(newest->pos, kHistoryBytes - 13);
  EXPECT_EQ(newest->bytes, "0123456789");
  const auto older = history_entry_before(h, newest->pos);
  ASSERT_TRUE(older);
  EXPECT_EQ(older->pos + older->length, kHistoryBytes - 13);
  // Walking forwards finds the same entries.
  EXPECT_EQ(history_entry_at(h, older->pos)->bytes, "\\w");
  EXPECT_EQ(history_entry_at(h, newest->pos)->bytes, "0123456789");
  EXPECT_FALSE(history_entry_before(h, older->pos));  // zeros before the oldest

  h.record_off = 1;
  history_append(h, "lost", false);
  EXPECT_EQ(history_entry_before(h, kHistoryBytes)->bytes, "0123456789");
}

TEST(HistoryTest, PagesInBothModes) {
  History empty;
  EXPECT_EQ(history_prev_page(empty, -1), kHistoryBytes);
  EXPECT_EQ(history_page_count(empty), 1);

  History h;
  const auto pos = fill(
      h, {{"w", true}, {"Hello", false}, {"p", true}, {"n", true}, {"World", false}, {"p", true}});
  ASSERT_EQ(pos.size(), 6u);
  h.page_wait_mode = true;
  EXPECT_EQ(history_prev_page(h, -1), pos[3]);  // the \n after a \p
  EXPECT_EQ(history_prev_page(h, pos[3]), pos[0]);
  EXPECT_EQ(history_next_page(h, pos[0]), pos[3]);
  EXPECT_EQ(history_next_page(h, pos[3]), pos[3]);  // nothing starts after it
  EXPECT_EQ(history_page_back(h, 2), pos[0]);
  h.page_wait_mode = false;
  EXPECT_EQ(history_prev_page(h, -1), pos[0]);
  EXPECT_EQ(history_next_page(h, -1), kHistoryBytes);

  // Counting: the first step always by clears, the further ones in the mode asked for.
  History two;
  fill(two, {{"w", true},
             {"A", false},
             {"p", true},
             {"n", true},
             {"B", false},
             {"w", true},
             {"C", false}});
  EXPECT_EQ(history_page_count(two), 2);
  EXPECT_FALSE(two.page_wait_mode);
  EXPECT_EQ(history_page_count(two, true), 3);
  EXPECT_TRUE(two.page_wait_mode);
}

TEST(HistoryTest, TrimKeepsEverythingUpToTheNewestPageWait) {
  History h;
  fill(h, {{"w", true}, {"Hello", false}, {"p", true}, {"n", true}, {"World", false}});
  history_trim_to_page_wait(h);
  const auto newest = history_entry_before(h, kHistoryBytes);
  ASSERT_TRUE(newest);
  EXPECT_TRUE(newest->is("p"));
  EXPECT_EQ(history_entry_before(h, newest->pos)->bytes, "Hello");
  EXPECT_TRUE(history_valid(h.bytes));
}

TEST(HistoryTest, DamagedBuffersAreRefusedAndWalksStayInside) {
  History h;
  fill(h, {{"w", true}, {"Hello", false}});
  EXPECT_TRUE(history_valid(h.bytes));
  History bad_zero = h;
  bad_zero.bytes[kHistoryBytes - 3] = 'x';  // the terminating zero of the newest entry
  EXPECT_FALSE(history_valid(bad_zero.bytes));
  History short_len = h;
  short_len.bytes[kHistoryBytes - 2] = 2;
  short_len.bytes[kHistoryBytes - 1] = 0;
  EXPECT_FALSE(history_valid(short_len.bytes));
  // An oldest entry cut by the shifting is where a walk stops, not damage.
  History cut;
  cut.bytes[1] = 0;
  cut.bytes[2] = 0x10;
  cut.bytes[3] = 0x27;  // 10000, longer than what lies before
  std::copy(h.bytes.begin() + 3, h.bytes.end(), cut.bytes.begin() + 3);
  EXPECT_TRUE(history_valid(cut.bytes));

  // A long game shifts its oldest entries out, cutting one of them: still a good history.
  History wrapped;
  for (int i = 0; i < 5000; ++i) history_append(wrapped, "0123456789abc", i % 3 == 0);
  EXPECT_TRUE(history_valid(wrapped.bytes));
  History whole_newest;
  whole_newest.bytes[kHistoryBytes - 2] = 0xFF;
  whole_newest.bytes[kHistoryBytes - 1] = 0xFF;
  EXPECT_FALSE(history_valid(whole_newest.bytes));

  // Random buffers: every walk ends inside the buffer.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    History r;
    for (auto& b : r.bytes) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() & 0xFF);
    r.page_wait_mode = round % 2 == 0;
    const int32_t q = static_cast<int32_t>(rng() % (kHistoryBytes + 1));
    const int32_t prev = history_prev_page(r, q);
    const int32_t next = history_next_page(r, q);
    EXPECT_TRUE(prev >= 0 && prev <= kHistoryBytes);
    EXPECT_TRUE(next >= 0 && next <= kHistoryBytes);
    history_page_count(r);
    history_trim_to_page_wait(r);
  }
}

TEST(ControlRecordTest, FieldsAreReadAtTheirPositionsInEitherCase) {
  const std::string colour = "c0x00ff00000xffffffff";
  EXPECT_EQ(record_value(colour, 1), 16711680);
  EXPECT_EQ(record_value(colour, 2), -1);
  EXPECT_EQ(record_value("s0x000003E8", 1), 1000);
  EXPECT_EQ(record_value("s0x0000", 1), 0);  // cut short: the digits it has
  EXPECT_EQ(record_value("s", 3), 0);
  EXPECT_EQ(record_make('c', {16711680, -1}), colour);
  const std::string font = record_make('f', {24, -1, -1, 1}, "face");
  EXPECT_EQ(record_value(font, 4), 1);
  EXPECT_EQ(record_font_face(font), "face");
  EXPECT_EQ(record_font_face(record_make('f', {24, -1, -1, 1})), "");
  const VoiceRecord v = record_voice("v1voice01");
  EXPECT_EQ(v.digit, 1);
  EXPECT_EQ(v.name, "voice01");
}

}  // namespace
}  // namespace vostel
