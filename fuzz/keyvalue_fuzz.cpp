// Hostile key-value files (the environment file, the removal program's list): lines are cut the
// way the engine reads them, and whatever is read must respect the line and word limits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/keyvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  const vostel::LineReader next = [&](std::string& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    end = std::min(end, at + vostel::kKeyValueLineMax);
    line.assign(text.substr(at, end - at));
    at = end;
    return true;
  };
  const vostel::KeyValueList list = vostel::read_key_values(next);
  if (list.entries.size() > static_cast<size_t>(vostel::kKeyValueLineLimit)) std::abort();
  for (const auto& [key, value] : list.entries) {
    if (key.empty() || key.size() + value.size() > vostel::kKeyValueLineMax) std::abort();
    if (list.find(key) == nullptr) std::abort();
    (void)vostel::decimal_value(value);
  }
  return 0;
}
