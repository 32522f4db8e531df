// printf-style formatting into std::string, for the engine's messages. Formats are often Shift-JIS
// texts built at run time, hence the checked but non-literal form.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace vostel {

std::string str_vprintf(const char* format, va_list args);
std::string str_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Cuts a Shift-JIS text to at most `max_bytes` bytes without splitting a double-byte character.
std::string sjis_truncate(std::string_view text, size_t max_bytes);

}  // namespace vostel
