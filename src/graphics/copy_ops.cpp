/*
 * Copies rectangles of pixels between pages in several ways: plainly, at a transparency level,
 * through a one-byte-per-pixel alpha plane, or as a colour weighted by a coverage plane; it also
 * exchanges two rectangles. Each entry point first checks the page kinds, then checks that both
 * rectangles have one size and lie wholly on their pages. When a check fails it returns false with
 * nothing drawn. The blending calls wrap what they read in ReadPlane objects and run detach_from
 * against each page they write before the first row, so a refusal there also leaves the pages
 * untouched. Rows are addressed with at() and handed to the row routines of blend.h.
 */
#include "graphics/copy_ops.h"

#include <cstring>
#include <optional>
#include <vector>

#include "graphics/blend.h"
#include "graphics/scratch.h"

namespace vostel {
namespace {

// One index byte per paletted pixel, three bytes (blue, green, red) per full-colour pixel.
size_t pixel_bytes(const Page& page) { return page.paletted ? 1 : 3; }

// There is no bounds check here: every caller has already passed both rectangles through
// rect_on_page.
const uint8_t* at(const Page& page, int32_t x, int32_t y) {
  return page.row(y) + static_cast<size_t>(x) * pixel_bytes(page);
}
uint8_t* at(Page& page, int32_t x, int32_t y) {
  return page.row(y) + static_cast<size_t>(x) * pixel_bytes(page);
}

bool same_size(const PageRect& s, const PageRect& d) { return s.w == d.w && s.h == d.h; }

// Rows in the order that never reads a row already written when the two rectangles share a
// page: downwards when the destination lies above the source, else upwards.
template <typename F>
void each_row(const PageRect& s, const PageRect& d, F&& draw) {
  // Example on one page: source rows 10..19, destination rows 5..14; going down, destination row 5
  // + i is source row i - 5, which was read earlier.
  if (d.y < s.y) {
    for (int32_t i = 0; i < d.h; ++i) draw(i);
  } else {
    for (int32_t i = d.h - 1; i >= 0; --i) draw(i);
  }
}

// The checks every blend through a transparency plane makes before drawing anything.
bool alpha_blend_allowed(const Page& plane, const PageRect& s, const Page& dst,
                         const Page* dst_alpha, const PageRect& d) {
  // The plane must hold one byte per pixel and the destination three; a destination alpha page,
  // when given, must also be paletted and cover the destination rectangle.
  if (dst.paletted || !plane.paletted) return false;
  if (!same_size(s, d) || !rect_on_page(plane, s) || !rect_on_page(dst, d)) return false;
  return !dst_alpha || (dst_alpha->paletted && rect_on_page(*dst_alpha, d));
}

}  // namespace

Page* page_alpha(Pages& pages, const Page& page) {
  // A zero alpha handle means the page has none; any other handle goes to page_find.
  return page.alpha ? page_find(pages, page.alpha) : nullptr;
}

const Page* page_alpha(const Pages& pages, const Page& page) {
  return page.alpha ? page_find(pages, page.alpha) : nullptr;
}

bool rect_on_page(const Page& page, const PageRect& r) {
  // The sums are taken in int64_t so that x + w cannot wrap for values near the int32_t limit;
  // empty or negative sizes are refused.
  return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && int64_t{r.x} + r.w <= page.width &&
         int64_t{r.y} + r.h <= page.height;
}

bool copy_rect(const Page& src, PageRect s, Page& dst, PageRect d) {
  // A paletted source into a full-colour page is allowed through the palette; there is no path
  // from colour back to an index.
  if (!src.paletted && dst.paletted) return false;
  if (!same_size(s, d) || !rect_on_page(src, s) || !rect_on_page(dst, d)) return false;
  const size_t w = static_cast<size_t>(d.w);
  if (src.paletted == dst.paletted) {
    // memmove: a row may overlap itself when both lie on one page.
    const size_t bytes = w * pixel_bytes(dst);
    each_row(s, d,
             [&](int32_t i) { std::memmove(at(dst, d.x, d.y + i), at(src, s.x, s.y + i), bytes); });
    return true;
  }
  // The kinds differ here, so source and destination are different pages and the row order does
  // not matter.
  for (int32_t i = 0; i < d.h; ++i) {
    palette_row_to_bgr(at(dst, d.x, d.y + i), at(src, s.x, s.y + i), src.palette.data(), w);
  }
  return true;
}

bool copy_rect_level(const Page& src, PageRect s, Page& dst, PageRect d, int32_t level) {
  if (dst.paletted) return false;
  if (!same_size(s, d) || !rect_on_page(src, s) || !rect_on_page(dst, d)) return false;
  ReadPlane from(src, s);
  // The destination may be the source page itself; detach_from runs before any row is drawn, and
  // its refusal leaves the destination untouched.
  if (!from.detach_from(dst, d)) return false;
  const size_t w = static_cast<size_t>(d.w);
  each_row(s, d, [&](int32_t i) {
    uint8_t* out = at(dst, d.x, d.y + i);
    if (src.paletted) {
      // Both the pixels and the palette come through the plane (from.at, from.page), so they
      // describe the same page.
      blend_level_row_paletted(out, from.at(s.x, s.y + i), from.page().palette.data(), w, level);
    } else {
      blend_level_row(out, from.at(s.x, s.y + i), w * 3, level);
    }
  });
  return true;
}

bool copy_rect_alpha(const Page& src, const Page& src_alpha, PageRect s, Page& dst, Page* dst_alpha,
                     PageRect d, int32_t level) {
  if (!alpha_blend_allowed(src_alpha, s, dst, dst_alpha, d) || !rect_on_page(src, s)) {
    return false;
  }
  ReadPlane colours(src, s);
  ReadPlane alphas(src_alpha, s);
  if (!colours.detach_from(dst, d)) return false;
  // The destination alpha page may be the source or its alpha plane, so both planes detach from
  // it; any refusal returns before a row is drawn.
  if (dst_alpha && !(colours.detach_from(*dst_alpha, d) && alphas.detach_from(*dst_alpha, d))) {
    return false;
  }
  const size_t w = static_cast<size_t>(d.w);
  // At level 255 or above no colour is drawn, but the destination alpha is still attenuated in the
  // loop below.
  const bool blend = level < 255;
  for (int32_t i = 0; i < d.h; ++i) {
    if (blend) {
      uint8_t* out = at(dst, d.x, d.y + i);
      if (src.paletted) {
        blend_alpha_row_paletted(out, colours.at(s.x, s.y + i), colours.page().palette.data(),
                                 alphas.at(s.x, s.y + i), w, level);
      } else {
        blend_alpha_row(out, colours.at(s.x, s.y + i), alphas.at(s.x, s.y + i), w, level);
      }
    }
    if (dst_alpha) attenuate_alpha_row(at(*dst_alpha, d.x, d.y + i), alphas.at(s.x, s.y + i), w);
  }
  return true;
}

bool fill_through_alpha(const Page& coverage, PageRect s, Page& dst, Page* dst_alpha, PageRect d,
                        int32_t colour) {
  if (!alpha_blend_allowed(coverage, s, dst, dst_alpha, d)) return false;
  ReadPlane weights(coverage, s);
  // Only the destination alpha page needs detaching: the colour page is full colour and the
  // coverage paletted, so they cannot be one page.
  if (dst_alpha && !weights.detach_from(*dst_alpha, d)) return false;
  const size_t w = static_cast<size_t>(d.w);
  for (int32_t i = 0; i < d.h; ++i) {
    fill_alpha_row(at(dst, d.x, d.y + i), weights.at(s.x, s.y + i), w, colour);
    if (dst_alpha) attenuate_alpha_row(at(*dst_alpha, d.x, d.y + i), weights.at(s.x, s.y + i), w);
  }
  return true;
}

bool swap_rect(Page& src, PageRect s, Page& dst, PageRect d) {
  if (src.paletted != dst.paletted) return false;
  if (!same_size(s, d) || !rect_on_page(src, s) || !rect_on_page(dst, d)) return false;
  const size_t bytes = static_cast<size_t>(d.w) * pixel_bytes(dst);
  if (pixels_overlap(src, s, dst, d)) {
    // Both read first; the source rectangle takes the old destination, then the destination
    // rectangle the old source, so that the moved picture is whole where they meet.
    std::optional<Page> old_src = page_scratch_copy(src, s);
    std::optional<Page> old_dst = page_scratch_copy(dst, d);
    // Both copies are made before any write, so a failed scratch copy returns false with both
    // pages untouched.
    if (!old_src || !old_dst) return false;
    // Row i of each scratch copy is row i of its rectangle, hence the indexing from 0.
    for (int32_t i = 0; i < d.h; ++i) std::memcpy(at(src, s.x, s.y + i), old_dst->row(i), bytes);
    for (int32_t i = 0; i < d.h; ++i) std::memcpy(at(dst, d.x, d.y + i), old_src->row(i), bytes);
    return true;
  }
  // Without overlap one row buffer is enough: each pair of rows is exchanged through it, in
  // each_row's order.
  std::vector<uint8_t> row(bytes);
  each_row(s, d, [&](int32_t i) {
    uint8_t* a = at(src, s.x, s.y + i);
    uint8_t* b = at(dst, d.x, d.y + i);
    std::memcpy(row.data(), a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, row.data(), bytes);
  });
  return true;
}

}  // namespace vostel
