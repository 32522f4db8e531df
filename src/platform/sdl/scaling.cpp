#include "platform/sdl/scaling.h"

#include <algorithm>

namespace vostel {
namespace {

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// round(a / b) for non-negative a and positive b.
int32_t round_div(int64_t a, int64_t b) { return static_cast<int32_t>((2 * a + b) / (2 * b)); }

// Maps one axis through the centre of the output pixel, so that a shrunken picture picks the
// picture pixel that covers most of the output pixel instead of always the left one.
int32_t to_picture(int32_t pos, int32_t dest_pos, int32_t dest_len, int32_t pic_len) {
  const int64_t offset = static_cast<int64_t>(pos) - dest_pos;
  return static_cast<int32_t>(floor_div((2 * offset + 1) * pic_len, 2 * int64_t{dest_len}));
}

}  // namespace

Rect picture_rect(ScaleMode mode, int32_t out_w, int32_t out_h, int32_t pic_w, int32_t pic_h) {
  if (out_w <= 0 || out_h <= 0 || pic_w <= 0 || pic_h <= 0) return {};
  int32_t w = out_w;
  int32_t h = out_h;
  switch (mode) {
    case ScaleMode::kStretch:
      return {0, 0, out_w, out_h};
    case ScaleMode::kFit:
      // Compare the aspects without division so that an exact fit is never off by one.
      if (int64_t{out_w} * pic_h <= int64_t{out_h} * pic_w) {
        h = std::max(1, round_div(int64_t{pic_h} * out_w, pic_w));
      } else {
        w = std::max(1, round_div(int64_t{pic_w} * out_h, pic_h));
      }
      break;
    case ScaleMode::kInteger: {
      const int32_t k = std::max(1, std::min(out_w / pic_w, out_h / pic_h));
      w = pic_w * k;
      h = pic_h * k;
      break;
    }
  }
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

PicturePoint output_to_picture(const Rect& dest, int32_t pic_w, int32_t pic_h, int32_t x,
                               int32_t y) {
  if (dest.w <= 0 || dest.h <= 0 || pic_w <= 0 || pic_h <= 0) return {};
  PicturePoint p;
  p.x = to_picture(x, dest.x, dest.w, pic_w);
  p.y = to_picture(y, dest.y, dest.h, pic_h);
  p.inside = x >= dest.x && x - dest.x < dest.w && y >= dest.y && y - dest.y < dest.h;
  return p;
}

}  // namespace vostel
