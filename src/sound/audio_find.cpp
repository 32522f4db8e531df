#include "sound/audio_find.h"

#include "common/sjis.h"

namespace vostel {
namespace {

// The file-name part without drive, folder or extension, walked by character so that a second
// byte of Shift-JIS is never taken for a separator.
std::string base_name(std::string_view name) {
  size_t start = 0;
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); i += sjis_char_len(name, i)) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':') {
      start = i + 1;
      dot = std::string_view::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  const size_t end = dot == std::string_view::npos ? name.size() : dot;
  return std::string(name.substr(start, end - start));
}

}  // namespace

bool audio_file_find(SoundHost& host, std::string_view script_name, std::string& out) {
  const std::string base = base_name(script_name);
  for (const char* ext : {".ogg", ".wav"}) {
    if (host.exists(base + ext)) {
      out = base + ext;
      return true;
    }
  }
  out.clear();
  return false;
}

}  // namespace vostel
