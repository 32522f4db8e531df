/*
 * Builds the client area as a BGR frame of 3 bytes a pixel with packed rows. Every pixel gets the
 * face colour, then a well-formed picture is clipped to the frame and copied over it row by row.
 */
#include "platform/form.h"

#include <algorithm>

namespace vostel {

std::vector<uint8_t> form_background(const FormDesc& form) {
  // A form of zero or negative size still gets a one-pixel frame.
  const int32_t w = std::max(1, form_pixels(form.width));
  const int32_t h = std::max(1, form_pixels(form.height));
  std::vector<uint8_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = kFormFaceBgr[i % 3];
  if (!form.picture) return frame;
  const FormPicture& p = *form.picture;
  // A picture with no area, or with fewer bytes than width x height x 3, is not drawn.
  if (p.width <= 0 || p.height <= 0 ||
      p.bgr.size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3) {
    return frame;
  }
  // Clipped in 64 bits: a picture's corner may lie far outside on either side.
  const int64_t x0 = std::max<int64_t>(0, p.x);
  const int64_t y0 = std::max<int64_t>(0, p.y);
  // Example: in a frame 100 wide, a picture at x = -10 that is 30 wide fills columns 0..19 from
  // its own column 10 on.
  const int64_t x1 = std::min<int64_t>(w, int64_t{p.x} + p.width);
  const int64_t y1 = std::min<int64_t>(h, int64_t{p.y} + p.height);
  if (x0 >= x1) return frame;
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* src = &p.bgr[static_cast<size_t>(((y - p.y) * p.width + (x0 - p.x)) * 3)];
    uint8_t* dst = &frame[static_cast<size_t>((y * w + x0) * 3)];
    std::copy_n(src, static_cast<size_t>((x1 - x0) * 3), dst);
  }
  return frame;
}

}  // namespace vostel
