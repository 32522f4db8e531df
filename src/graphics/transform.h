// Copies that change the picture's geometry: rotate-and-scale about the rectangles' centres, and
// stretch by nearest pixels. Both clip by themselves, take a paletted source into a full-colour
// destination through its palette, and draw nothing from full colour into paletted.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/page.h"

namespace vostel {

// The source rectangle turned by `angle` degrees and scaled by `x_scale`, `y_scale` about its
// centre, drawn about the destination rectangle's centre within that rectangle (nearest source
// pixel, 14-bit fixed-point steps). Angle 0 (or a whole number of turns) at scale 1 is a plain
// copy centred in the destination. When the destination has an alpha page (`dst_alpha`), each
// written pixel takes the source's transparency, or opacity when `src_alpha` is null. The
// changed rectangle of the destination, or nullopt when nothing was drawn (a scale of 0.002 or
// less, a rectangle off its page, an alpha page smaller than its page's rectangle).
std::optional<PageRect> rotate_scale_copy(const Page& src, const Page* src_alpha, PageRect s,
                                          Page& dst, Page* dst_alpha, PageRect d, float angle,
                                          float x_scale, float y_scale);

// The source rectangle scaled to the destination rectangle, each pixel the nearest one as an
// error counter walks it (shrinking takes every (S / D)th pixel starting half a step in,
// enlarging repeats pixels). The changed rectangle of the destination, or nullopt when nothing
// was drawn (a size of 0 or less, nothing left on either page).
std::optional<PageRect> stretch_copy(const Page& src, PageRect s, Page& dst, PageRect d);

}  // namespace vostel
