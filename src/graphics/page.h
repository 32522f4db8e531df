// Pages: off-screen pictures in memory, the material of every graphic operation. A page is
// paletted (one byte a pixel, an index into its own 256 colours) or full colour (three bytes a
// pixel: blue, green, red); rows run top to bottom, each padded to a multiple of 4 bytes. Any
// page may carry an alpha page of the same size whose bytes are transparencies, 0 opaque to 255
// fully transparent.
//
// Scripts hold pages as handles from the table below, never as addresses: a stale or made-up
// handle finds nothing, and a handle is never given twice in a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace vostel {

struct PageRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// Page handles count up from here; other graphic objects (sprites) take theirs from a range of
// their own, so that one number never names two kinds of object.
inline constexpr int32_t kFirstPageHandle = 1;
inline constexpr int32_t kLastPageHandle = 0x3FFFFFFF;

// No page holds more pixel bytes: a size beyond it is treated as memory running out, and a
// hostile size never takes the machine's memory.
inline constexpr uint64_t kPageBytesLimit = uint64_t{1} << 30;

// Pixel memory: zeroed, aligned for wide loads and stores.
struct PixelsFree {
  void operator()(uint8_t* p) const;
};
using Pixels = std::unique_ptr<uint8_t[], PixelsFree>;
inline constexpr size_t kPixelAlignment = 32;

struct Page {
  int32_t handle = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes per row: width (paletted) or 3 x width, rounded up to 4
  bool persistent = false;
  bool paletted = false;
  bool owns_alpha = false;  // the alpha page was made with this page and goes with it
  int32_t alpha = 0;        // the alpha page's handle, or 0
  // Blue, green, red, reserved; the grey ramp on a new paletted page.
  std::array<uint8_t, 256 * 4> palette{};
  Pixels bits;

  uint8_t* row(int32_t y) {
    return bits.get() + static_cast<size_t>(y) * static_cast<size_t>(stride);
  }
  const uint8_t* row(int32_t y) const {
    return bits.get() + static_cast<size_t>(y) * static_cast<size_t>(stride);
  }
  size_t byte_size() const { return static_cast<size_t>(stride) * static_cast<size_t>(height); }
};

// Bytes per row of a page of that width, in 64 bits so that no width overflows.
int64_t page_stride(int64_t width, bool paletted);

// The table of live pages.
struct Pages {
  std::map<int32_t, std::unique_ptr<Page>> live;  // by handle; the newest has the largest
  int32_t next_handle = kFirstPageHandle;
};

enum class PageAllocError { kNone, kTooLarge, kNoMemory, kNoHandles };

// A new page with zeroed pixels (a paletted one with the grey ramp); its handle, or 0 with the
// reason in `error`. Width and height must be at least 1.
int32_t page_create_blank(Pages& pages, int32_t width, int32_t height, bool paletted,
                          bool persistent, PageAllocError* error = nullptr);
Page* page_find(Pages& pages, int32_t handle);
const Page* page_find(const Pages& pages, int32_t handle);
bool page_is_live(const Pages& pages, int32_t handle);
// Frees the page unless it is persistent and `force` is off (then true: kept). Every alpha link
// to the freed page is cleared, so none is left dangling.
bool page_free(Pages& pages, int32_t handle, bool force);
// Every page that is not persistent.
void page_free_transient(Pages& pages);
void page_mark_all_persistent(Pages& pages);

// Clips the rectangle to the page in place: false when something is left, true when it is empty
// (then it becomes all zeros).
bool clip_rect(const Page& page, PageRect& r);
// Clips a copy of `s` on `sp` to `d` on `dp` (only d.x and d.y are given; d.w and d.h become the
// clipped size): false when something is left, true when nothing is (both all zeros then).
bool clip_rect_pair(const Page& sp, PageRect& s, const Page& dp, PageRect& d);

// The script form of a colour: 0x00BBGGRR.
constexpr int32_t rgb_value(int32_t red, int32_t green, int32_t blue) {
  return (red & 255) + (green & 255) * 256 + (blue & 255) * 65536;
}

}  // namespace vostel
