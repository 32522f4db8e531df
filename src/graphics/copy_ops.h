// The copy primitives between pages: plain, at a transparency level, through the source's alpha
// page, a colour through a coverage page, and the exchange of two rectangles. The picture
// loader, the sprites, the text output and the grp_ built-ins all draw with them.
//
// Rectangles come clipped (clip_rect_pair); source and destination have the same size. A
// rectangle that does not lie on its page anyway draws nothing, so no caller can make these
// reach outside a page. Where source and destination share pixels (the same page, or one page
// serving as another's alpha), the result is as if the whole source had been read first.
#pragma once

#include <cstdint>

#include "graphics/page.h"

namespace vostel {

// The page's alpha page, or nullptr.
Page* page_alpha(Pages& pages, const Page& page);
const Page* page_alpha(const Pages& pages, const Page& page);

// True when the rectangle is non-empty and lies wholly on the page.
bool rect_on_page(const Page& page, const PageRect& r);

// Same kinds copy the bytes, a paletted source gives a full-colour destination its palette
// colours; a full-colour source into a paletted destination draws nothing (false).
bool copy_rect(const Page& src, PageRect s, Page& dst, PageRect d);

// The source at transparency `level` (clamped to 0 .. 255) over a full-colour destination; a
// paletted destination draws nothing (false).
bool copy_rect_level(const Page& src, PageRect s, Page& dst, PageRect d, int32_t level);

// The source through `src_alpha` (whose bytes at the source rectangle are the transparencies),
// at `level`, onto a full-colour destination; then, whatever the level, `dst_alpha` (when given)
// is attenuated by the source's transparencies. Refused, drawing nothing (false), when the
// destination is paletted or an alpha page does not cover its rectangle.
bool copy_rect_alpha(const Page& src, const Page& src_alpha, PageRect s, Page& dst, Page* dst_alpha,
                     PageRect d, int32_t level);

// The colour 0x00BBGGRR weighted by the bytes of `coverage` (paletted) at `s`, onto a
// full-colour destination at `d`, whose alpha page (when given) is attenuated the same way.
// Refused as copy_rect_alpha is.
bool fill_through_alpha(const Page& coverage, PageRect s, Page& dst, Page* dst_alpha, PageRect d,
                        int32_t colour);

// Exchanges the two rectangles; both pages must be of one kind (false otherwise). Where the two
// overlap on one page, the destination rectangle ends up holding the old source.
bool swap_rect(Page& src, PageRect s, Page& dst, PageRect d);

}  // namespace vostel
