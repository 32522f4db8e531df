// Pictures as the engine asks for them: by base name, whatever the format. image_find finds
// which of B.png, B.rct and B.rc8 exists (B_ also names the alpha channel of B.png), image_load
// decodes a file into a new page through the decoded-picture cache, image_load_shared lends the
// cache's own page, and image_width / image_height answer a picture's size from the cache, the
// last PNG decoded or the file's header without decoding it.
//
// An RCT difference picture is decoded over its base: wherever it stores pure red the base shows.
// A base chain that comes back to a picture being decoded ends with a report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/picture_header.h"
#include "graphics/image_cache.h"
#include "graphics/page.h"
#include "graphics/picture_files.h"

namespace vostel {

// No picture file is read whole beyond this size: no picture within the size limits needs more.
inline constexpr size_t kPictureFileLimit = size_t{256} << 20;
// Base pictures deeper than this are taken as a loop even when their names all differ.
inline constexpr int kDifferenceDepthMax = 32;

// The last PNG decoded: its full-colour page and, when the file has transparency, its alpha page
// (both persistent, or 0). A file that failed keeps its name with no pages, so it is not read
// again at once.
struct PngMemo {
  std::string name;  // upper-cased file name; empty: nothing decoded yet
  int32_t full = 0;
  int32_t alpha = 0;
};

// The header of the RCT or RC8 file read last.
struct HeaderMemo {
  std::string name;  // file name; empty: nothing remembered
  PictureHeader header;
};

struct Images {
  ImageCache cache;
  // The last successful image_find: the base name asked and the file name it found.
  std::string last_base;
  std::string last_file;
  HeaderMemo header;
  PngMemo png;
  // Upper-cased names of the difference pictures being decoded, outermost first.
  std::vector<std::string> decoding;
};

// What the picture operations work on.
struct ImageContext {
  Images& images;
  Pages& pages;
  PictureFiles& files;
};

// The base name of a picture name: no folder, no extension.
std::string picture_base_name(std::string_view name);

struct ImageFound {
  bool found = false;
  std::string name;  // the file name found, or the base name when nothing was
};
ImageFound image_find(ImageContext& c, std::string_view name);

// 1 for a picture that loads as a full-colour page, 0 for a paletted one.
bool image_is_full_colour(ImageContext& c, std::string_view file);

// A new transient page holding the picture (the caller owns it); 0 when the file yields none.
int32_t image_load(ImageContext& c, std::string_view file);

// A picture lent for reading: the cache's own page (pinned until the loan ends) or a freshly
// decoded page of the loan's own (freed when it ends).
class SharedPicture {
 public:
  SharedPicture() = default;
  SharedPicture(ImageCache* cache, Pages* pages, int32_t page, bool cached);
  SharedPicture(SharedPicture&& other) noexcept;
  SharedPicture& operator=(SharedPicture&& other) noexcept;
  SharedPicture(const SharedPicture&) = delete;
  SharedPicture& operator=(const SharedPicture&) = delete;
  ~SharedPicture();

  int32_t handle() const { return page_; }
  Page* page() const;
  bool cached() const { return cached_; }
  void release();

 private:
  ImageCache* cache_ = nullptr;
  Pages* pages_ = nullptr;
  int32_t page_ = 0;
  bool cached_ = false;
};
SharedPicture image_load_shared(ImageContext& c, std::string_view file);

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};
// The picture's size, 0 x 0 when the file gives none.
PictureSize image_size(ImageContext& c, std::string_view file);
inline int32_t image_width(ImageContext& c, std::string_view file) {
  return image_size(c, file).width;
}
inline int32_t image_height(ImageContext& c, std::string_view file) {
  return image_size(c, file).height;
}

}  // namespace vostel
