// Hostile picture headers: the prefix reader and the RCT and RC8 header readers accept only
// sizes within the pictures' limits, data inside the file and base names that end with their zero;
// the readers agree on the size of what they accept.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/picture_header.h"
#include "common/rc8.h"
#include "common/rct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const auto prefix = vostel::picture_header_read(file);
  if (prefix &&
      vostel::picture_size_check(prefix->width, prefix->height) != vostel::PictureError::kNone) {
    std::abort();
  }
  if (const auto rct = vostel::rct_read_header(file)) {
    if (!prefix || prefix->width != rct->width || prefix->height != rct->height) std::abort();
    if (rct->data_offset > size || size - rct->data_offset < rct->data_size) std::abort();
    if (rct->base_name.size() > vostel::kRctBaseNameMax) std::abort();
    if (std::memchr(rct->base_name.data(), 0, rct->base_name.size())) std::abort();
  }
  if (const auto rc8 = vostel::rc8_read_header(file)) {
    if (!prefix || prefix->format != vostel::PictureFormat::kRc8) std::abort();
    if (size - vostel::kRc8HeaderSize < rc8->data_size) std::abort();
  }
  return 0;
}
