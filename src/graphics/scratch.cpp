/*
 * Builds pages kept outside the page table, and lets a source plane switch to a private copy of
 * what it reads. page_scratch allocates zeroed, aligned pixels and page_scratch_copy fills one
 * from a rectangle. ReadPlane::detach_from takes that copy once, and only when pixels_overlap
 * finds the read and written pixels shared.
 */
#include "graphics/scratch.h"

#include <cstring>
#include <new>

namespace vostel {

std::optional<Page> page_scratch(int32_t width, int32_t height, bool paletted) {
  if (width < 1 || height < 1) return std::nullopt;
  const int64_t stride = page_stride(width, paletted);
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  // The product is taken in 64 bits, so no height can wrap it before the byte limit is checked.
  if (stride > INT32_MAX || bytes > kPageBytesLimit) return std::nullopt;
  auto* memory = static_cast<uint8_t*>(::operator new[](
      static_cast<size_t>(bytes), std::align_val_t{kPixelAlignment}, std::nothrow));
  if (!memory) return std::nullopt;
  std::memset(memory, 0, static_cast<size_t>(bytes));
  Page page;
  page.width = width;
  page.height = height;
  page.stride = static_cast<int32_t>(stride);
  page.paletted = paletted;
  page.bits = Pixels(memory);
  if (paletted) {
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = &page.palette[static_cast<size_t>(i) * 4];
      entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
    }
  }
  return page;
}

std::optional<Page> page_scratch_copy(const Page& page, const PageRect& r) {
  std::optional<Page> copy = page_scratch(r.w, r.h, page.paletted);
  if (!copy) return std::nullopt;
  copy->palette = page.palette;
  const size_t bytes = static_cast<size_t>(r.w) * (page.paletted ? 1 : 3);
  const size_t offset = static_cast<size_t>(r.x) * (page.paletted ? 1 : 3);
  for (int32_t y = 0; y < r.h; ++y) std::memcpy(copy->row(y), page.row(r.y + y) + offset, bytes);
  return copy;
}

bool pixels_overlap(const Page& a, const PageRect& ra, const Page& b, const PageRect& rb) {
  if (a.bits.get() != b.bits.get()) return false;
  const auto apart = [](int64_t p, int64_t pl, int64_t q, int64_t ql) {
    // Spans are half-open: x 0 width 10 and x 10 width 5 only touch, so they do not overlap.
    return p + pl <= q || q + ql <= p;
  };
  return !apart(ra.x, ra.w, rb.x, rb.w) && !apart(ra.y, ra.h, rb.y, rb.h);
}

bool ReadPlane::detach_from(const Page& target, const PageRect& written) {
  if (copy_ || !pixels_overlap(*page_, reads_, target, written)) return true;
  copy_ = page_scratch_copy(*page_, reads_);
  if (!copy_) return false;
  page_ = &*copy_;
  // at() subtracts this origin, so the read rectangle's top-left corner becomes row 0, column 0 of
  // the copy.
  ox_ = reads_.x;
  oy_ = reads_.y;
  return true;
}

}  // namespace vostel
