// The one door between the engine's Shift-JIS (code page 932) texts and the UTF-8 of the host:
// window titles, message boxes, the clipboard, host file names and font lookup go through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

// Exact conversions: nullopt when a byte sequence has no counterpart.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// Conversions for display: a byte or character without counterpart becomes '?', so a damaged
// name still shows.
std::string cp932_to_utf8_lossy(std::string_view cp932);
std::string utf8_to_cp932_lossy(std::string_view utf8);

// The engine's own messages are written as UTF-8 literals and kept as CP932 bytes like every
// other game text.
inline std::string sjis(std::string_view utf8_literal) { return utf8_to_cp932_lossy(utf8_literal); }

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

}  // namespace vostel
