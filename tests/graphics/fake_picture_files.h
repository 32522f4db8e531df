// The picture loader's files and reports as a test sees them: a map of named files, counts of
// how often they were read, and every report in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "graphics/images.h"
#include "graphics/picture_files.h"

namespace vostel::test {

class FakePictureFiles final : public PictureFiles {
 public:
  void add(const std::string& name, std::vector<uint8_t> bytes) {
    files_[sjis_to_lower(name)] = std::move(bytes);
  }
  void remove(const std::string& name) { files_.erase(sjis_to_lower(name)); }

  bool exists(std::string_view name) override { return files_.count(sjis_to_lower(name)) != 0; }
  std::optional<std::vector<uint8_t>> read(std::string_view name, size_t limit) override {
    ++reads;
    const auto it = files_.find(sjis_to_lower(name));
    if (it == files_.end() || it->second.size() > limit) return std::nullopt;
    return it->second;
  }
  std::optional<std::vector<uint8_t>> read_head(std::string_view name, size_t count) override {
    ++head_reads;
    const auto it = files_.find(sjis_to_lower(name));
    if (it == files_.end()) return std::nullopt;
    return std::vector<uint8_t>(it->second.begin(),
                                it->second.begin() + std::min(count, it->second.size()));
  }
  void missing_base(std::string_view base) override {
    reports.push_back("missing base " + std::string(base));
  }
  void base_loop(std::string_view base) override { reports.push_back("loop " + std::string(base)); }
  void png_failed() override { reports.push_back("PNG error"); }
  void warn(std::string_view) override { ++warnings; }
  void out_of_memory() override { reports.push_back("out of memory"); }

  int reads = 0;
  int head_reads = 0;
  int warnings = 0;
  std::vector<std::string> reports;

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

// The loader's records with the fake files.
struct PictureTestbed {
  Images images;
  Pages pages;
  FakePictureFiles files;
  ImageContext context{images, pages, files};
};

}  // namespace vostel::test
