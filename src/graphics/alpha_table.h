// Alpha pages remapped through a table of 256 transparencies: a fade of a picture along its own
// alpha shape (the table maps each old transparency to the one shown).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "graphics/page.h"

namespace vostel {

using AlphaTable = std::array<uint8_t, 256>;

// The table from a script's first 256 values (of which there must be that many), each clamped
// to 0 .. 255.
AlphaTable alpha_table_from(std::span<const int32_t> values);

// dst = table[src] for every pixel that both (paletted) pages have.
void alpha_table_apply(const Page& src, Page& dst, const AlphaTable& table);

// copy_rect_alpha at level 0 with, in place of the source's alpha page, `base` remapped through
// the table. False, drawing nothing, where copy_rect_alpha refuses (a paletted destination, a
// base that does not cover the source rectangle) or memory runs out.
bool alpha_tabled_copy(const Page& src, PageRect s, Page& dst, Page* dst_alpha, PageRect d,
                       const Page& base, const AlphaTable& table);

}  // namespace vostel
