// The key-value text files of the games and of the removal program: one "KEY value" pair a
// line, read as the engine has always read them (lines of at most 511 bytes, at most 400 lines,
// "[EOF]" ends the file, a line starting with a blank, a control byte or "/" is a comment, any
// byte 0x00-0x20 separates words, the value must start within 100 bytes of the key's end, "|"
// in a value stands for a blank, the last occurrence of a key wins).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostel {

inline constexpr size_t kKeyValueLineMax = 511;
inline constexpr int kKeyValueLineLimit = 400;

struct KeyValueList {
  // In file order; a later occurrence of a key overrides an earlier one.
  std::vector<std::pair<std::string, std::string>> entries;

  const std::string* find(std::string_view key) const;
  void add(std::string key, std::string value) {
    entries.emplace_back(std::move(key), std::move(value));
  }
};

// Reads one line like fgets with a 512-byte buffer: up to and including '\n', at most 511
// bytes; false at the end of the file.
using LineReader = std::function<bool(std::string& line)>;

// The lines of a text held in memory, cut in the same pieces. `text` must outlive the reader.
LineReader memory_line_reader(std::string_view text);

KeyValueList read_key_values(const LineReader& next_line);
// One line of such a file: the key and value, or nullopt for a comment or a line without value.
std::optional<std::pair<std::string, std::string>> parse_key_value_line(std::string_view line);

// The decimal reading the engine uses everywhere: optional blanks and sign, then digits up to
// the first other character; no digits gives 0. Values beyond 32 bits saturate.
int32_t decimal_value(std::string_view text);

}  // namespace vostel
