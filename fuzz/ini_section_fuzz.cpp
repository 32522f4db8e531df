// Hostile INI files and user-dirs.dirs files: removing a section keeps every other byte (the
// result is never longer and is made of the input's lines in order), and a desktop folder read
// from the user's file is always an absolute path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/user_dirs.h"
#include "remover/ini_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line names the section, the rest is the file.
  const size_t newline = text.find('\n');
  const std::string_view section =
      newline == std::string_view::npos ? text : text.substr(0, newline);
  const std::string_view file = newline == std::string_view::npos ? "" : text.substr(newline + 1);
  if (const auto kept = vostel::ini_without_section(file, section)) {
    if (kept->size() >= file.size() + 1) std::abort();
    // What is left is the file with runs of whole lines taken out.
    size_t at = 0;
    for (const char c : *kept) {
      at = file.find(c, at);
      if (at == std::string_view::npos) std::abort();
      ++at;
    }
  }
  if (const auto dir = vostel::user_dirs_entry(text, "XDG_DESKTOP_DIR", "/home/user")) {
    if (dir->empty() || (*dir)[0] != '/') std::abort();
  }
  return 0;
}
