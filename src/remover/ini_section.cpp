/*
 * Drops named sections from INI text line by line, keeping every other byte, and rewrites the file
 * atomically. The file is read without following links and with a size cap, and the outcome tells
 * a missing file, a missing section, success and failure apart.
 */
#include "remover/ini_section.h"

#include <span>
#include <vector>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/read_file.h"
#include "common/sjis.h"

namespace vostel {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Far beyond any INI file; a larger one is not what the entry means.
constexpr size_t kIniMax = 16u << 20;

std::string_view trim(std::string_view s) {
  // The leading trim skips blanks and tabs; the trailing one also drops '\r' so CRLF lines compare
  // alike. All blanks give an empty view.
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The name of a header line "[name]", or nullopt for any other line.
std::optional<std::string_view> header_name(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  // Text after ']' is ignored: "[ Foo ] ;x" gives "Foo".
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

}  // namespace

std::optional<std::string> ini_without_section(std::string_view text, std::string_view section) {
  const std::string_view wanted = trim(section);
  // If the conversion fails, only the Shift-JIS spelling is compared.
  const std::optional<std::string> wanted_utf8 = cp932_to_utf8(wanted);
  auto matches = [&](std::string_view name) {
    return sjis_equal_nocase(name, wanted) ||
           (wanted_utf8 && sjis_equal_nocase(name, *wanted_utf8));
  };
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  // The BOM is copied and skipped so that a header on the first line is still recognized.
  if (text.substr(0, kBom.size()) == kBom) {
    out += kBom;
    at = kBom.size();
  }
  bool removing = false;
  bool removed = false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Lines keep their '\n', so the output keeps the original line endings; a last line without
    // one runs to the end.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(at, end - at);
    at = end;
    if (const auto name = header_name(line)) {
      // Every header starts or ends removal, so each section of that name goes, not only the
      // first.
      removing = matches(*name);
      removed = removed || removing;
    }
    if (!removing) out += line;
  }
  // With nothing removed the caller does not rewrite the file.
  if (!removed) return std::nullopt;
  return out;
}

IniOutcome ini_remove_section(const std::string& host_path, std::string_view section,
                              std::string* error) {
  ReadFileError read_error = ReadFileError::kNone;
  // A link would be replaced by a plain file on the rewrite; its target is not ours to change.
  const auto text =
      read_host_file(host_path, {.max_bytes = kIniMax, .follow_links = false}, &read_error);
  if (!text) {
    // A missing file is its own outcome and sets no error text.
    if (read_error == ReadFileError::kMissing) return IniOutcome::kNoFile;
    if (error) {
      *error = read_error == ReadFileError::kTooLarge  ? "the file is too large"
               : read_error == ReadFileError::kNotFile ? "not a plain file (a link?)"
                                                       : "the file cannot be read";
    }
    return IniOutcome::kFailed;
  }
  const auto kept = ini_without_section(*text, section);
  if (!kept) return IniOutcome::kNoSection;
  const auto* bytes = reinterpret_cast<const uint8_t*>(kept->data());
  if (!write_file_atomic(host_path, std::span<const uint8_t>(bytes, kept->size()), error)) {
    return IniOutcome::kFailed;
  }
  return IniOutcome::kRemoved;
}

}  // namespace vostel
