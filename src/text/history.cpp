/*
 * Appending shifts the whole buffer left and writes the new entry at its end. One walk reads an
 * entry backwards by its length, the other forwards to its zero, and each checks that the two
 * agree. The page functions are built on these walks, and counting and stepping back call
 * history_prev_page until it returns the position it was given.
 */
#include "text/history.h"

#include <algorithm>
#include <cstring>

namespace vostel {
namespace {

int32_t length_at(std::span<const uint8_t, kHistoryBytes> b, int32_t q) {
  // The length is little-endian, in the two bytes just before q.
  return b[static_cast<size_t>(q - 2)] | b[static_cast<size_t>(q - 1)] << 8;
}

std::string_view view(const History& h, int32_t pos, int32_t n) {
  return {reinterpret_cast<const char*>(h.bytes.data()) + pos, static_cast<size_t>(n)};
}

// Any position out of range, -1 included, stands for the end of the buffer.
int32_t normal(int32_t q) { return q < 0 || q > kHistoryBytes ? kHistoryBytes : q; }

}  // namespace

void history_append(History& h, std::string_view bytes, bool is_record) {
  if (h.record_off > 0) return;
  // Bytes, backslash, zero and two length bytes: the record "abc" takes 3 + 1 + 3 = 7.
  const size_t length = bytes.size() + (is_record ? 1 : 0) + 3;
  if (length > 0xFFFF || length > static_cast<size_t>(kHistoryBytes)) return;
  const auto n = static_cast<ptrdiff_t>(length);
  // The oldest `length` bytes fall off the front.
  std::memmove(h.bytes.data(), h.bytes.data() + n, h.bytes.size() - length);
  uint8_t* out = h.bytes.data() + h.bytes.size() - length;
  if (is_record) *out++ = '\\';
  std::memcpy(out, bytes.data(), bytes.size());
  out += bytes.size();
  *out++ = 0;
  *out++ = static_cast<uint8_t>(length & 0xFF);
  *out = static_cast<uint8_t>(length >> 8);
}

std::optional<HistoryEntry> history_entry_before(const History& h, int32_t q) {
  if (q < 3 || q > kHistoryBytes) return std::nullopt;
  const int32_t length = length_at(h.bytes, q);
  // A length larger than q would start the entry before the buffer.
  if (length < 3 || length > q) return std::nullopt;
  const int32_t pos = q - length;
  if (h.bytes[static_cast<size_t>(q - 3)] != 0) return std::nullopt;
  HistoryEntry e{pos, length, view(h, pos, length - 3)};
  // An inner zero means the bytes are not one entry, so the walk stops.
  if (e.bytes.find('\0') != std::string_view::npos) return std::nullopt;
  return e;
}

std::optional<HistoryEntry> history_entry_at(const History& h, int32_t q) {
  if (q < 0 || q >= kHistoryBytes) return std::nullopt;
  const auto* start = h.bytes.data() + q;
  const auto* zero =
      static_cast<const uint8_t*>(std::memchr(start, 0, static_cast<size_t>(kHistoryBytes - q)));
  if (!zero) return std::nullopt;
  const auto n = static_cast<int32_t>(zero - start);
  const int32_t end = q + n + 3;
  // The length stored after the zero must agree with the distance to the zero.
  if (end > kHistoryBytes || length_at(h.bytes, end) != n + 3) return std::nullopt;
  return HistoryEntry{q, n + 3, view(h, q, n)};
}

bool history_page_start(const History& h, const HistoryEntry& e) {
  if (e.is("w")) return true;
  // In wait mode, an "n" record whose entry follows straight after a "\p" record starts a page:
  // "\p", its zero and its two length bytes are the five bytes before it.
  return h.page_wait_mode && e.is("n") && e.pos >= 5 &&
         h.bytes[static_cast<size_t>(e.pos - 5)] == '\\' &&
         h.bytes[static_cast<size_t>(e.pos - 4)] == 'p';
}

int32_t history_prev_page(const History& h, int32_t q) {
  q = normal(q);
  bool passed_text = false;
  for (auto e = history_entry_before(h, q); e; e = history_entry_before(h, e->pos)) {
    // A page start counts only after the walk has passed text or a page wait, so the page that
    // starts at q is not returned again.
    if (!e->is_record() || e->is("p")) passed_text = true;
    if (passed_text && history_page_start(h, *e)) return e->pos;
  }
  return q;
}

int32_t history_next_page(const History& h, int32_t q) {
  q = normal(q);
  const auto at = history_entry_at(h, q);
  // The entry at q is the newest one, so there is no page after it.
  if (!at || at->pos + at->length >= kHistoryBytes) return q;
  int32_t p = at->pos + at->length;
  std::optional<HistoryEntry> e;
  for (e = history_entry_at(h, p); e && !history_page_start(h, *e);
       e = history_entry_at(h, e->pos + e->length)) {
  }
  if (!e) return q;
  int32_t result = e->pos;
  // A run of page starts with only records between them ends at the last of them; text or a page
  // wait stops the run.
  for (e = history_entry_at(h, e->pos + e->length); e;
       e = history_entry_at(h, e->pos + e->length)) {
    if (history_page_start(h, *e)) {
      result = e->pos;
    } else if (!e->is_record() || e->is("p")) {
      break;
    }
  }
  return result;
}

int32_t history_page_count(History& h, std::optional<bool> then_wait_mode) {
  int32_t q = history_prev_page(h, -1);
  if (then_wait_mode) h.page_wait_mode = *then_wait_mode;
  int32_t count = 1;
  // The loop ends when history_prev_page returns its own argument, the oldest page start.
  for (int32_t next = history_prev_page(h, q); next != q; next = history_prev_page(h, q)) {
    q = next;
    ++count;
  }
  return count;
}

int32_t history_page_back(const History& h, int32_t n) {
  int32_t q = history_prev_page(h, -1);
  for (int32_t i = 1; i < n; ++i) {
    const int32_t next = history_prev_page(h, q);
    if (next == q) break;
    q = next;
  }
  return q;
}

void history_trim_to_page_wait(History& h) {
  for (auto e = history_entry_before(h, kHistoryBytes); e; e = history_entry_before(h, e->pos)) {
    if (!e->is("p")) continue;
    // Everything up to and including the newest "p" entry moves to the end of the buffer. The
    // freed front is zeroed, so that backward walks stop there.
    const auto keep = static_cast<size_t>(e->pos + e->length);
    const size_t drop = h.bytes.size() - keep;
    std::memmove(h.bytes.data() + drop, h.bytes.data(), keep);
    std::fill(h.bytes.begin(), h.bytes.begin() + static_cast<ptrdiff_t>(drop), uint8_t{0});
    return;
  }
}

bool history_valid(std::span<const uint8_t, kHistoryBytes> b) {
  int32_t q = kHistoryBytes;
  while (q >= 3) {
    const int32_t length = length_at(b, q);
    // A zero length is the zeroed, never-written front of the buffer.
    if (length == 0) return true;
    // The oldest entry, cut by the shifting; the newest one is always whole.
    if (length > q) return q < kHistoryBytes;
    if (length < 3 || b[static_cast<size_t>(q - 3)] != 0) return false;
    const auto* first = b.data() + (q - length);
    if (std::memchr(first, 0, static_cast<size_t>(length - 3))) return false;
    q -= length;
  }
  return true;
}

}  // namespace vostel
