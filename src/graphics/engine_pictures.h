// The picture loader on the engine's records: its files are the game's data sources (opened with
// the retry box of every data file), its reports the engine's boxes and debug log. The built-ins
// and the sprites make one of these for each call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/images.h"
#include "graphics/picture_files.h"

namespace vostel {

struct Engine;

class EnginePictureFiles final : public PictureFiles {
 public:
  explicit EnginePictureFiles(Engine& engine) : engine_(engine) {}
  bool exists(std::string_view name) override;
  std::optional<std::vector<uint8_t>> read(std::string_view name, size_t limit) override;
  std::optional<std::vector<uint8_t>> read_head(std::string_view name, size_t count) override;
  void missing_base(std::string_view base) override;
  void base_loop(std::string_view base) override;
  void png_failed() override;
  void warn(std::string_view text) override;
  void out_of_memory() override;

 private:
  Engine& engine_;
};

struct EnginePictures {
  explicit EnginePictures(Engine& engine);
  EnginePictureFiles files;
  ImageContext context;
};

// The page for a picture that is missing or gives none: 1 x 1, paletted when the name is that
// of an alpha companion.
int32_t picture_placeholder(Engine& e, const std::string& base);

// The file of the picture, asked for again after each report made with `format` (which takes the
// name), so that an author can put the file in place; nullopt in release mode when it is missing.
std::optional<std::string> picture_find_asking(EnginePictures& p, Engine& e,
                                               const std::string& name, const char* format);

}  // namespace vostel
