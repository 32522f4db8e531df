/*
 * Keeps the table of live pages and the pixel memory behind them. page_create_blank checks the
 * size, allocates aligned zeroed rows and files the page under the next handle. page_find and
 * page_is_live look pages up, and page_free and page_free_transient remove them and clear alpha
 * links to them. Persistent pages survive every free unless it is forced. clip_rect and
 * clip_rect_pair trim rectangles in 64-bit arithmetic, so sums of large coordinates cannot
 * overflow before clipping.
 */
#include "graphics/page.h"

#include <cstring>
#include <new>

namespace vostel {

// Releases with the same alignment the memory was obtained with in page_create_blank, since an
// aligned delete must match the aligned new.
void PixelsFree::operator()(uint8_t* p) const {
  ::operator delete[](p, std::align_val_t{kPixelAlignment});
}

int64_t page_stride(int64_t width, bool paletted) {
  const int64_t bytes = paletted ? width : 3 * width;
  // Rounds up to a multiple of 4. A full-colour page 5 pixels wide has 15 bytes and a stride of
  // 16; a paletted one has 5 bytes and a stride of 8.
  return (bytes + 3) & ~int64_t{3};
}

int32_t page_create_blank(Pages& pages, int32_t width, int32_t height, bool paletted,
                          bool persistent, PageAllocError* error) {
  auto fail = [&](PageAllocError why) {
    if (error) *error = why;
    return 0;
  };
  if (error) *error = PageAllocError::kNone;
  // A size below 1 is reported as too large, the only reason that covers it.
  if (width < 1 || height < 1) return fail(PageAllocError::kTooLarge);
  const int64_t stride = page_stride(width, paletted);
  // This is an unsigned 64-bit product, and no int32 stride times int32 height overflows it, so
  // the limit check sees the true size.
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (stride > INT32_MAX || bytes > kPageBytesLimit) return fail(PageAllocError::kTooLarge);
  // Handles are never reused: once next_handle passes the last one, no more pages can be made in
  // this run.
  if (pages.next_handle > kLastPageHandle) return fail(PageAllocError::kNoHandles);

  // The nothrow form gives nullptr on failure, which is reported as kNoMemory instead of throwing.
  auto* memory = static_cast<uint8_t*>(::operator new[](
      static_cast<size_t>(bytes), std::align_val_t{kPixelAlignment}, std::nothrow));
  if (!memory) return fail(PageAllocError::kNoMemory);
  std::memset(memory, 0, static_cast<size_t>(bytes));

  auto page = std::make_unique<Page>();
  page->handle = pages.next_handle++;
  page->width = width;
  page->height = height;
  page->stride = static_cast<int32_t>(stride);
  page->paletted = paletted;
  page->persistent = persistent;
  page->bits = Pixels(memory);
  // Entry i gets blue = green = red = i, and the reserved byte stays 0.
  if (paletted) {
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = &page->palette[static_cast<size_t>(i) * 4];
      entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
    }
  }
  // The handle is read before the move, because page is empty afterwards.
  const int32_t handle = page->handle;
  pages.live.emplace(handle, std::move(page));
  return handle;
}

Page* page_find(Pages& pages, int32_t handle) {
  const auto it = pages.live.find(handle);
  return it == pages.live.end() ? nullptr : it->second.get();
}

const Page* page_find(const Pages& pages, int32_t handle) {
  const auto it = pages.live.find(handle);
  return it == pages.live.end() ? nullptr : it->second.get();
}

bool page_is_live(const Pages& pages, int32_t handle) { return pages.live.count(handle) != 0; }

bool page_free(Pages& pages, int32_t handle, bool force) {
  const auto it = pages.live.find(handle);
  if (it == pages.live.end()) return false;
  // A kept persistent page answers true; every other outcome answers false, including a handle
  // that is not live.
  if (it->second->persistent && !force) return true;
  pages.live.erase(it);
  // Walks every page: any page that used this one as its alpha loses the link, whether it owned it
  // or not.
  for (auto& [h, page] : pages.live) {
    if (page->alpha == handle) {
      page->alpha = 0;
      page->owns_alpha = false;
    }
  }
  return false;
}

void page_free_transient(Pages& pages) {
  // Alpha pages owned by a freed page go with it; everything else that is transient goes too.
  for (auto it = pages.live.begin(); it != pages.live.end();) {
    if (it->second->persistent) {
      ++it;
      continue;
    }
    const int32_t handle = it->first;
    // The iterator moves on before the free, because erasing the current entry would invalidate
    // it.
    ++it;
    page_free(pages, handle, false);
    // Freeing may have cleared links in pages after `it`, never removed them.
  }
}

void page_mark_all_persistent(Pages& pages) {
  for (auto& [handle, page] : pages.live) page->persistent = true;
}

namespace {

// One axis of clip_rect: the start and length clipped to 0 .. size, in 64 bits.
void clip_axis(int64_t& start, int64_t& length, int64_t size) {
  // A negative start shortens the length by the part left of 0: start -5 with length 10 becomes
  // start 0, length 5.
  if (start < 0) {
    length += start;
    start = 0;
  }
  // A start at or beyond size leaves a length of 0 or less, which the callers treat as empty.
  if (start + length > size) length = size - start;
}

}  // namespace

bool clip_rect(const Page& page, PageRect& r) {
  int64_t x = r.x, y = r.y, w = r.w, h = r.h;
  clip_axis(x, w, page.width);
  clip_axis(y, h, page.height);
  // Only a positive width and height count as something left.
  if (w > 0 && h > 0) {
    r = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
         static_cast<int32_t>(h)};
    return false;
  }
  r = {};
  return true;
}

bool clip_rect_pair(const Page& sp, PageRect& s, const Page& dp, PageRect& d) {
  int64_t sx = s.x, sy = s.y, w = s.w, h = s.h;
  int64_t dx = d.x, dy = d.y;
  // The source's own edges first, moving the destination along.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (sx + w > sp.width) w = sp.width - sx;
  if (sy + h > sp.height) h = sp.height - sy;
  // Then the destination's, moving the source along.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (dx + w > dp.width) w = dp.width - dx;
  if (dy + h > dp.height) h = dp.height - dy;
  // Both rectangles get the same clipped width and height.
  if (w > 0 && h > 0) {
    s = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(w),
         static_cast<int32_t>(h)};
    d = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(w),
         static_cast<int32_t>(h)};
    return false;
  }
  s = {};
  d = {};
  return true;
}

}  // namespace vostel
