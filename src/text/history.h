// The message history: every text the console printed and every control record it applied, in
// one fixed buffer whose newest entry ends at its last byte. Entries are the bytes (a record
// behind a backslash), one zero and a 16-bit length that covers all three, so the history is
// walked backwards from its end by the lengths and forwards by the zeros. Pages are found by
// their clear records, or by a new line right after a page wait.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vostel {

inline constexpr int32_t kHistoryBytes = 40000;

struct History {
  std::array<uint8_t, kHistoryBytes> bytes{};
  int32_t record_off = 0;       // recording is off while above 0
  bool page_wait_mode = false;  // the mode the page operations use, left by the last one
};

struct HistoryEntry {
  int32_t pos = 0;     // the first byte
  int32_t length = 0;  // bytes + zero + the two length bytes
  std::string_view bytes;
  bool is_record() const { return !bytes.empty() && bytes[0] == '\\'; }
  // The record without its backslash ("" for a text entry).
  std::string_view record() const { return is_record() ? bytes.substr(1) : std::string_view{}; }
  bool is(std::string_view record_text) const { return is_record() && record() == record_text; }
};

// Appends an entry (nothing while recording is off); the oldest bytes are shifted out. An entry
// that could never fit is not written.
void history_append(History& h, std::string_view bytes, bool is_record);

// The entry that ends just before q, or none where the walk stops (a length of 0, fewer than 3
// bytes left, or a length that does not fit before q).
std::optional<HistoryEntry> history_entry_before(const History& h, int32_t q);
// The entry that starts at q, or none when q holds no whole entry.
std::optional<HistoryEntry> history_entry_at(const History& h, int32_t q);

// Whether the entry starts a page in the history's mode.
bool history_page_start(const History& h, const HistoryEntry& e);

// The start of the page before q (q = -1 stands for the end), or q when there is none.
int32_t history_prev_page(const History& h, int32_t q);
// The start of the page after q, or q when there is none.
int32_t history_next_page(const History& h, int32_t q);
// The number of pages, the first step in the history's mode and the others in `then_wait_mode`
// (unless it is empty, which keeps the mode).
int32_t history_page_count(History& h, std::optional<bool> then_wait_mode = std::nullopt);
// The start of the n-th page counted back from the newest (n < 2: the newest page).
int32_t history_page_back(const History& h, int32_t n);

// Drops the entries after the newest page-wait record (nothing when there is none).
void history_trim_to_page_wait(History& h);

// Whether every entry from the end back to where the walk stops has a length that holds its
// terminating zero and no zero inside: what a history read from a file must show before use.
bool history_valid(std::span<const uint8_t, kHistoryBytes> bytes);

}  // namespace vostel
