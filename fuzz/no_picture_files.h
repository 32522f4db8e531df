// The picture loader's door for the fuzz targets: no files, and reports that go nowhere. The
// decoders must stay inside their buffers without help from any of them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "graphics/picture_files.h"

namespace vostel::fuzz {

class NoPictureFiles final : public PictureFiles {
 public:
  bool exists(std::string_view) override { return false; }
  std::optional<std::vector<uint8_t>> read(std::string_view, size_t) override {
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> read_head(std::string_view, size_t) override {
    return std::nullopt;
  }
  void missing_base(std::string_view) override {}
  void base_loop(std::string_view) override {}
  void png_failed() override {}
  void warn(std::string_view) override {}
  void out_of_memory() override {}
};

}  // namespace vostel::fuzz
