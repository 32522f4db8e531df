// Hostile RC8 pictures: as for RCT, a picture that decodes holds exactly its pixels, and nothing
// in the file may make the decoder reach outside its buffers, into a vector or into a page.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/rc8.h"
#include "graphics/picture_decode.h"
#include "no_picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  vostel::PictureError error = vostel::PictureError::kNone;
  const auto picture = vostel::rc8_decode(file, &error);
  if (picture) {
    const uint64_t pixels = uint64_t{picture->header.width} * picture->header.height;
    if (pixels == 0 || pixels > vostel::kPictureMaxPixels) std::abort();
    if (picture->indices.size() != pixels) std::abort();
  } else if (error == vostel::PictureError::kNone) {
    std::abort();
  }
  vostel::Pages pages;
  vostel::fuzz::NoPictureFiles files;
  const auto decoded = vostel::picture_decode_rc8(pages, files, "fuzz.rc8", file);
  if (picture && !decoded.page) std::abort();
  if (const vostel::Page* page = vostel::page_find(pages, decoded.page)) {
    if (!page->paletted) std::abort();
    if (picture && page->row(page->height - 1)[page->width - 1] != picture->indices.back()) {
      std::abort();
    }
  }
  return 0;
}
