// Where the game picture sits inside the window, and the way back from a pointer position in the
// window to a pixel of the picture. Kept apart from SDL so that the arithmetic can be checked
// without a window.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vostel {

// The rectangle of an output of `out_w` x `out_h` pixels that shows a picture of
// `pic_w` x `pic_h`. kFit and kInteger keep the aspect and centre the picture; kInteger may
// overflow the output (then the picture is cropped evenly on both sides) because it never goes
// below one output pixel per picture pixel. Empty when either size is empty.
Rect picture_rect(ScaleMode mode, int32_t out_w, int32_t out_h, int32_t pic_w, int32_t pic_h);

struct PicturePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool inside = false;  // false over the letterbox bars
};

// The picture pixel under output pixel (`x`, `y`) when the picture of `pic_w` x `pic_h` is drawn
// into `dest`. Outside the picture the coordinates continue past its edges (negative or beyond
// the size) rather than being clamped, so that a drag leaving the picture is seen as leaving it.
PicturePoint output_to_picture(const Rect& dest, int32_t pic_w, int32_t pic_h, int32_t x,
                               int32_t y);

}  // namespace vostel
