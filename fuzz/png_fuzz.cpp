// Hostile PNG files: libpng's errors come back as a refusal, never a crash, and a picture that
// is accepted has the size it claims, within the pictures' limits, with one transparency for
// every pixel when it has any.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/picture_header.h"
#include "graphics/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = vostel::png_decode(std::span<const uint8_t>(data, size));
  if (!picture) return 0;
  if (vostel::picture_size_check(picture->width, picture->height) != vostel::PictureError::kNone) {
    std::abort();
  }
  const uint64_t pixels = uint64_t{picture->width} * picture->height;
  if (picture->bgr.size() != pixels * 3) std::abort();
  if (picture->has_alpha != (picture->alpha.size() == pixels)) std::abort();
  return 0;
}
