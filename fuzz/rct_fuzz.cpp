// Hostile RCT pictures: a picture that decodes holds exactly its width times height pixels, and
// no header, reference or run may make the decoder read or write outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/rct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vostel::RctError error = vostel::RctError::kNone;
  const auto picture = vostel::rct_decode(std::span<const uint8_t>(data, size), &error);
  if (!picture) {
    if (error == vostel::RctError::kNone) std::abort();
    return 0;
  }
  const uint64_t pixels = uint64_t{picture->header.width} * picture->header.height;
  if (pixels == 0 || pixels > vostel::kRctMaxPixels) std::abort();
  if (picture->bgr.size() != pixels * 3) std::abort();
  return 0;
}
