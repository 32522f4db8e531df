// Hostile RCT pictures: a picture that decodes holds exactly its width times height pixels, and
// no header, reference or run may make the decoder read or write outside its buffers, whether it
// decodes into a vector or straight into a page (where damaged data keep what came before).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/rct.h"
#include "graphics/picture_decode.h"
#include "no_picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  vostel::RctError error = vostel::RctError::kNone;
  const auto picture = vostel::rct_decode(file, &error);
  if (picture) {
    const uint64_t pixels = uint64_t{picture->header.width} * picture->header.height;
    if (pixels == 0 || pixels > vostel::kRctMaxPixels) std::abort();
    if (picture->header.width > vostel::kPictureSideMax) std::abort();
    if (picture->bgr.size() != pixels * 3) std::abort();
  } else if (error == vostel::RctError::kNone) {
    std::abort();
  }
  vostel::Pages pages;
  vostel::fuzz::NoPictureFiles files;
  const auto decoded = vostel::picture_decode_rct(pages, files, "fuzz.rct", file);
  if (picture && !decoded.page) std::abort();
  if (const vostel::Page* page = vostel::page_find(pages, decoded.page)) {
    if (picture && (page->width != static_cast<int32_t>(picture->header.width) ||
                    page->row(0)[0] != picture->bgr[0])) {
      std::abort();
    }
  }
  return 0;
}
