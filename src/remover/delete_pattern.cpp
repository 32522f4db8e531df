/*
 * Turns a delete-list entry into a folder part and a name part, splitting only on single-byte
 * separators and refusing anything that could leave the game folder. Names are matched with "*"
 * and "?" over characters, where double-byte characters are single codes and single-byte letters
 * are lowered. Deletion lists the game folder, or every case-variant of the named folder, removes
 * matching non-folders, then tries to remove that folder.
 */
#include "remover/delete_pattern.h"

#include <cstdint>
#include <vector>

#include "common/host_path.h"
#include "common/sjis.h"

namespace vostel {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool has_wildcard(std::string_view s) {
  return sjis_find_first(s, '*') != std::string_view::npos ||
         sjis_find_first(s, '?') != std::string_view::npos;
}

// The characters of a Shift-JIS text, double-byte ones as one number, letters lowered.
std::vector<uint16_t> characters(std::string_view s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size();) {
    // sjis_char_len gives 2 for a lead byte; double-byte characters are kept as they are, without
    // case folding.
    const size_t n = sjis_char_len(s, i);
    auto c = static_cast<uint8_t>(s[i]);
    if (n == 2) {
      // The bytes 0x82 0xA0 become the single code 0x82A0.
      out.push_back(static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(s[i + 1])));
    } else {
      if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
      out.push_back(c);
    }
    i += n;
  }
  return out;
}

}  // namespace

std::optional<DeletePattern> parse_delete_pattern(std::string_view pattern, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<DeletePattern> {
    if (why) *why = reason;
    return std::nullopt;
  };
  // Split by character: 0x5C is also the second byte of many double-byte characters.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // "save\*.*" yields "save" and "*.*"; "\x" yields "" and "x", which is refused as absolute;
  // "save\" yields "save" and "", so only the folder is removed.
  for (size_t i = 0; i < pattern.size(); i += sjis_char_len(pattern, i)) {
    if (sjis_char_len(pattern, i) == 1 && is_separator(pattern[i])) {
      parts.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(pattern.substr(start));
  // The size check lets a lone empty pattern fall through to the "empty pattern" refusal below.
  if (parts.size() > 1 && parts.front().empty()) return refuse("an absolute path");
  if (sjis_find_first(pattern, ':') != std::string_view::npos) {
    return refuse("a drive letter or stream name");
  }
  if (pattern.find('\0') != std::string_view::npos) return refuse("a zero byte");
  if (parts.size() > 2) return refuse("more than one folder level");
  for (const std::string_view part : parts) {
    if (part == "." || part == "..") return refuse("a \".\" or \"..\" component");
  }
  DeletePattern out;
  if (parts.size() == 2) {
    if (has_wildcard(parts[0])) return refuse("a wildcard in the folder name");
    out.folder = std::string(parts[0]);
    out.name = std::string(parts[1]);
  } else {
    if (parts[0].empty()) return refuse("an empty pattern");
    out.name = std::string(parts[0]);
  }
  // A '/' after a lead byte is no separator to the game but would be one on the host.
  if (out.folder.find('/') != std::string::npos || out.name.find('/') != std::string::npos) {
    return refuse("a \"/\" inside a name");
  }
  return out;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Matches names without a dot too, which the general matcher below would not.
  if (pattern == "*.*") return true;
  const std::vector<uint16_t> p = characters(pattern);
  const std::vector<uint16_t> n = characters(name);
  // Greedy with one step back to the last star: linear in practice, never worse than p × n.
  size_t pi = 0;
  size_t ni = 0;
  size_t star = SIZE_MAX;
  size_t resume = 0;
  while (ni < n.size()) {
    // Example: "a*c" against "abcc". The 'a' matches, and the star is noted at name index 1. The
    // mismatch at 'b' then retries from the star at name index 2. 'c' matches, pattern ends at
    // name 3, so the search retries from resume 3, matching the last 'c'; the pattern is used up,
    // so the result is true.
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (star != SIZE_MAX) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

void delete_pattern(const FolderFd& game_folder, const DeletePattern& pattern) {
  auto delete_in = [&](const FolderFd& folder) {
    // An empty name deletes nothing; only the folder removal below happens.
    if (pattern.name.empty()) return;
    for (const FolderEntry& e : folder_entries(folder)) {
      if (e.kind == EntryKind::kFolder) continue;
      // Matching uses the name converted to Shift-JIS, while removal uses the on-disk bytes.
      if (wildcard_match(pattern.name, host_name_to_cp932(e.name)))
        remove_non_folder(folder, e.name);
    }
  };
  if (pattern.folder.empty()) {
    delete_in(game_folder);
    return;
  }
  // Each case-variant of the folder is handled, with the exact spelling first.
  for (const FolderEntry& e : folder_find(game_folder, pattern.folder)) {
    if (e.kind != EntryKind::kFolder) continue;
    delete_in(game_folder.child(e.name));
    // Fails and leaves the folder when something remains in it.
    remove_empty_folder(game_folder, e.name);
  }
}

}  // namespace vostel
