// Hostile message histories, as a save brings them: the input is the newest bytes of the buffer
// (the rest zero) or, after its first byte, bytes appended as entries. Every walk stays inside the
// buffer, and a buffer found valid walks back to its start entry by entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vostel::History h;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    // Entries separated by '|', records by a leading '\'.
    for (size_t at = 0; at <= rest.size();) {
      size_t end = rest.find('|', at);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view entry = rest.substr(at, end - at);
      vostel::history_append(h, entry, false);
      at = end + 1;
    }
  } else {
    const size_t n = std::min(rest.size(), h.bytes.size());
    for (size_t i = 0; i < n; ++i) h.bytes[h.bytes.size() - n + i] = static_cast<uint8_t>(rest[i]);
  }
  h.page_wait_mode = (data[0] & 2) != 0;
  for (int32_t q : {-1, 0, 4, 5, vostel::kHistoryBytes - 3, vostel::kHistoryBytes}) {
    const int32_t prev = vostel::history_prev_page(h, q);
    const int32_t next = vostel::history_next_page(h, q);
    if (prev < 0 || prev > vostel::kHistoryBytes || next < 0 || next > vostel::kHistoryBytes) {
      std::abort();
    }
  }
  if (vostel::history_page_count(h, true) < 1) std::abort();
  vostel::history_page_back(h, data[0]);
  if (vostel::history_valid(h.bytes)) {
    int32_t q = vostel::kHistoryBytes;
    for (auto e = vostel::history_entry_before(h, q); e; e = vostel::history_entry_before(h, q)) {
      if (e->pos < 0 || e->pos >= q) std::abort();
      const auto again = vostel::history_entry_at(h, e->pos);
      if (!again || again->length != e->length) std::abort();
      q = e->pos;
    }
  }
  vostel::history_trim_to_page_wait(h);
  return 0;
}
