// Game paths from scripts and files mapped to host paths: whatever the bytes, the result stays
// below the root folder, and the Shift-JIS helpers never read past the text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/name_hash.h"
#include "common/sjis.h"

namespace {

// A small tree to resolve against, made once per process.
const std::string& root() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/vostel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directories(pattern + "/Data/Sub");
    std::ofstream(pattern + "/Data/Sub/a.PNG") << 'x';
    std::ofstream(pattern + "/Data/表.png") << 'x';
    std::ofstream(pattern + "/\x83\x41.ogg") << 'x';
    return pattern;
  }();
  return dir;
}

void check_inside(const std::optional<std::string>& path) {
  if (!path) return;
  if (path->compare(0, root().size(), root()) != 0) std::abort();
  for (const auto& part : std::filesystem::path(*path)) {
    if (part == "..") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_inside(vostel::host_find(root(), text));
  check_inside(vostel::host_path_for_write(root(), text));
  (void)vostel::file_name_hash(vostel::sjis_file_part(text));
  (void)vostel::sjis_extension(text);
  (void)vostel::sjis_to_lower(text);
  (void)vostel::sjis_compare_nocase(text, "data\\sub\\a.png");
  (void)vostel::cp932_to_utf8_lossy(text);
  (void)vostel::utf8_to_cp932_lossy(text);
  (void)vostel::host_name_to_cp932(text);
  return 0;
}
