#include "text/engine_console.h"

#include <algorithm>

namespace vostel {

void console_record(Engine&, std::string_view, bool) {}
void history_copy(Engine&, std::span<uint8_t, 40000> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
}
bool history_restore(Engine&, std::span<const uint8_t, 40000>) { return true; }
bool console_text_started(Engine&) { return false; }

}  // namespace vostel
