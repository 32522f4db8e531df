/*
 * printf-style formatting into std::string, done by measuring the output first and then writing
 * it, plus a byte cut that keeps Shift-JIS characters whole.
 */
#include "common/strformat.h"

#include <cstdio>

#include "common/sjis.h"

namespace vostel {

std::string str_vprintf(const char* format, va_list args) {
  va_list copy;
  // Measuring consumes a va_list, so it runs on a copy and `args` stays usable for the real write.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // One extra byte for the zero vsnprintf writes at the end; the resize then drops it.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string str_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = str_vprintf(format, args);
  va_end(args);
  return out;
}

std::string sjis_truncate(std::string_view text, size_t max_bytes) {
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = sjis_char_len(text, i);
    if (i + n > max_bytes) break;
    i += n;
    end = i;
  }
  return std::string(text.substr(0, end));
}

}  // namespace vostel
