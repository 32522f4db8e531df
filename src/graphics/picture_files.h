// What the picture loader needs from the engine around it: the data files, found by bare name
// in the game's folders and archives, and the reports a picture can cause. The engine side fills
// it with its data sources, boxes and debug log; tests fill it with a map of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vostel {

class PictureFiles {
 public:
  virtual ~PictureFiles() = default;
  // `name` is a bare file name with extension (Shift-JIS).
  virtual bool exists(std::string_view name) = 0;
  // The whole file, opened as every data file is (a missing one is asked for again until the
  // user gives up); nullopt when it is longer than `limit` bytes or cannot be read.
  virtual std::optional<std::vector<uint8_t>> read(std::string_view name, size_t limit) = 0;
  // Up to `count` bytes from the start of the file, opened the same way.
  virtual std::optional<std::vector<uint8_t>> read_head(std::string_view name, size_t count) = 0;

  // The base picture of a difference picture is not there (retry or quit).
  virtual void missing_base(std::string_view base) = 0;
  // The base pictures of a difference picture lead back to a picture being decoded.
  virtual void base_loop(std::string_view base) = 0;
  // A PNG file could not be read (the "PNG エラー" box).
  virtual void png_failed() = 0;
  // A damaged picture: one line for the debug log (Shift-JIS).
  virtual void warn(std::string_view text) = 0;
  // Memory for a picture ran out.
  virtual void out_of_memory() = 0;
};

}  // namespace vostel
