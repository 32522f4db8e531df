// Pages of the graphic operations' own, kept out of the page table: a copy of a source
// rectangle that the drawing is about to overwrite, or a remapped alpha page for one copy.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/page.h"

namespace vostel {

// A blank page of that size and kind (a paletted one with the grey ramp), handle 0; nullopt when
// the size is not a page's or memory runs out.
std::optional<Page> page_scratch(int32_t width, int32_t height, bool paletted);
// The rectangle of `page` (which must lie on it) as a page of its own, palette included.
std::optional<Page> page_scratch_copy(const Page& page, const PageRect& r);

// True when the two rectangles of the two pages are the same pixels, wholly or in part.
bool pixels_overlap(const Page& a, const PageRect& ra, const Page& b, const PageRect& rb);

// A source plane as a drawing reads it, in the page's own coordinates: the page itself, or a copy
// of the rectangle it reads, taken first when the drawing writes where it reads.
class ReadPlane {
 public:
  ReadPlane(const Page& page, const PageRect& reads) : page_(&page), reads_(reads) {}

  // Takes the copy when the rectangle read overlaps `written` on `target`; false when memory for
  // it runs out.
  bool detach_from(const Page& target, const PageRect& written);

  const Page& page() const { return *page_; }
  // The pixel at (x, y) of the original page, which must lie in the rectangle read.
  const uint8_t* at(int32_t x, int32_t y) const {
    return page_->row(y - oy_) + static_cast<size_t>(x - ox_) * (page_->paletted ? 1 : 3);
  }

 private:
  const Page* page_;
  PageRect reads_;
  int32_t ox_ = 0;
  int32_t oy_ = 0;
  std::optional<Page> copy_;
};

}  // namespace vostel
