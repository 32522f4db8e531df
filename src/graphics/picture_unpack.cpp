#include "graphics/picture_unpack.h"

#include <cstring>
#include <string>

namespace vostel {
namespace {

// Rows of a plain copy: bytes as they are between pages of one kind, palette colours from a
// paletted picture into a full-colour page.
void copy_plain(const Page& src, const PageRect& s, Page& dst, const PageRect& d) {
  for (int32_t y = 0; y < s.h; ++y) {
    const uint8_t* from = src.row(s.y + y);
    uint8_t* to = dst.row(d.y + y);
    if (src.paletted == dst.paletted) {
      // memmove: a script may name the cache's own page of the picture as the destination.
      const size_t unit = src.paletted ? 1 : 3;
      std::memmove(to + static_cast<size_t>(d.x) * unit, from + static_cast<size_t>(s.x) * unit,
                   static_cast<size_t>(s.w) * unit);
      continue;
    }
    if (dst.paletted) return;  // a full-colour picture never goes into a paletted page
    for (int32_t x = 0; x < s.w; ++x) {
      std::memcpy(to + static_cast<size_t>(d.x + x) * 3, &src.palette[from[s.x + x] * 4u], 3);
    }
  }
}

// The copy through an alpha page at level 0: t is the transparency of the source pixel, 0 to 1
// copies it, 254 and above keeps the destination, between the two blends them; the destination's
// own alpha page takes the product of both transparencies.
void copy_through_alpha(const Page& src, const Page& alpha, const PageRect& s, Page& dst,
                        const PageRect& d, Page* dst_alpha) {
  for (int32_t y = 0; y < s.h; ++y) {
    const uint8_t* from = src.row(s.y + y);
    const uint8_t* t_row = alpha.row(s.y + y) + s.x;
    uint8_t* to = dst.row(d.y + y) + static_cast<size_t>(d.x) * 3;
    for (int32_t x = 0; x < s.w; ++x, to += 3) {
      const uint32_t t = t_row[x];
      if (t >= 254) continue;
      const uint8_t* colour =
          src.paletted ? &src.palette[from[s.x + x] * 4u] : from + static_cast<size_t>(s.x + x) * 3;
      if (t <= 1) {
        std::memcpy(to, colour, 3);
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        to[k] = static_cast<uint8_t>((colour[k] * (256 - t) + to[k] * (t + 1)) >> 8);
      }
    }
    if (dst_alpha) {
      uint8_t* a = dst_alpha->row(d.y + y) + d.x;
      for (int32_t x = 0; x < s.w; ++x) a[x] = static_cast<uint8_t>((a[x] * (t_row[x] + 1u)) >> 8);
    }
  }
}

// The destination's alpha page when it covers the rectangle.
Page* alpha_of(Pages& pages, const Page& page, const PageRect& d) {
  Page* alpha = page.alpha ? page_find(pages, page.alpha) : nullptr;
  if (!alpha || !alpha->paletted || alpha->width < d.x + d.w || alpha->height < d.y + d.h) {
    return nullptr;
  }
  return alpha;
}

}  // namespace

Companion companion_fit(const Page& picture, const Page& alpha) {
  if (!alpha.paletted) return Companion::kNotPaletted;
  if (alpha.width != picture.width || alpha.height != picture.height) return Companion::kOtherSize;
  return Companion::kUsed;
}

Unpacked picture_unpack(ImageContext& c, Page& page, std::string_view file, int32_t x, int32_t y) {
  Unpacked out;
  const SharedPicture picture = image_load_shared(c, file);
  const Page* src = picture.page();
  if (!src) return out;
  PageRect s{0, 0, src->width, src->height};
  PageRect d{x, y, 0, 0};
  if (clip_rect_pair(*src, s, page, d)) return out;

  const ImageFound companion = image_find(c, picture_base_name(file) + "_");
  if (companion.found) {
    const SharedPicture alpha = image_load_shared(c, companion.name);
    if (const Page* a = alpha.page()) {
      out.companion = companion_fit(*src, *a);
      if (out.companion == Companion::kUsed) {
        if (page.paletted) {
          out.companion = Companion::kPalettedPage;
          return out;
        }
        copy_through_alpha(*src, *a, s, page, d, alpha_of(c.pages, page, d));
        out.changed = d;
        return out;
      }
    }
  }
  copy_plain(*src, s, page, d);
  out.changed = d;
  return out;
}

}  // namespace vostel
