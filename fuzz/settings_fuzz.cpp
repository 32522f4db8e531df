// Hostile settings files: whatever is read back must be written again to the same values, so a
// damaged line can never turn into a different name or value on the next save.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persist/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto values = vostel::settings_parse_file(text);
  for (const auto& [name, value] : values) {
    if (name.empty()) std::abort();
  }
  if (vostel::settings_parse_file(vostel::settings_format_file(values)) != values) std::abort();
  return 0;
}
