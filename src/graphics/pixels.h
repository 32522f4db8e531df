// Single pixels and plain fills of a page, in the engine's colour form 0x00BBGGRR (on a paletted
// page the colour's low byte is the palette index). The rectangle is clipped first; nothing
// outside the page is ever touched.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/page.h"

namespace vostel {

// The colour at (x, y) (a paletted page's palette entry as a colour); nullopt outside the page.
std::optional<int32_t> pixel_get(const Page& page, int32_t x, int32_t y);
// Sets one pixel; the changed rectangle, or nullopt when (x, y) lies outside the page.
std::optional<PageRect> pixel_set(Page& page, int32_t x, int32_t y, int32_t colour);
// Fills the rectangle; the changed rectangle, or nullopt when nothing of it lies on the page.
std::optional<PageRect> box_fill(Page& page, PageRect r, int32_t colour);

}  // namespace vostel
