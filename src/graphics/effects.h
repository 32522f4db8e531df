// Effects on a rectangle of a page: a fill at a transparency level, a multiplying fill, the
// negative, the two-colour sepia tone, and the mosaic. Each clips the rectangle to its page
// first and gives the changed rectangle, or nullopt when nothing of it lay on the page (or the
// page is of a kind the effect does not draw on: the multiply and the negative want full colour,
// the mosaic two full-colour pages).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/page.h"

namespace vostel {

// The colour 0x00BBGGRR over the rectangle at `level` (clamped to 0 .. 255: 0 gives the colour,
// 255 the old pixels). On a paletted page the colour's low byte is an index blended with the
// indices as if they were levels.
std::optional<PageRect> box_fill_level(Page& page, PageRect r, int32_t colour, int32_t level);
// Each channel times (the colour's channel + 1) / 256.
std::optional<PageRect> box_multiply(Page& page, PageRect r, int32_t colour);
// Each channel 255 - channel.
std::optional<PageRect> box_reverse(Page& page, PageRect r);

// Each pixel toned from `dark` to `light` by its brightness; with `keep` (clamped to 0 .. 255),
// the old pixel shows through by keep / 256. A paletted page is toned in its palette, which
// every pixel of the page shares: the whole page is the changed rectangle then.
std::optional<PageRect> sepia(Page& page, PageRect r, int32_t dark, int32_t light,
                              std::optional<int32_t> keep);

// A number from 0 up to (not including) `bound`, which is at least 1.
using RandomBelow = std::function<int32_t(int32_t bound)>;

// The source rectangle `s` drawn at (d.x, d.y) as blocks of `block` pixels (at least 1) on a grid
// centred on the rectangle, each block the average of three source pixels picked at random
// within it. Width and height below 1 are 1.
std::optional<PageRect> mosaic(const Page& src, PageRect s, Page& dst, PageRect d, int32_t block,
                               const RandomBelow& random_below);

}  // namespace vostel
