// Removing one section of an INI file, as the program's INI entry asks: the section's header line
// and every line up to the next header go; every other byte of the file stays as it was. Section
// names compare as Windows compares them (blanks around the name ignored, letters without regard
// to case), and the name matches in Shift-JIS or in UTF-8, whichever the file was written in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostel {

// The text without every section named `section` (Shift-JIS); nullopt when it has none.
std::optional<std::string> ini_without_section(std::string_view text, std::string_view section);

enum class IniOutcome { kRemoved, kNoFile, kNoSection, kFailed };

// Rewrites the INI file at `host_path` without the section, atomically. `error` says why on
// kFailed.
IniOutcome ini_remove_section(const std::string& host_path, std::string_view section,
                              std::string* error);

}  // namespace vostel
