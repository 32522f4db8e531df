/*
 * Draws a picture file into a page, either as a plain copy or blended through an alpha companion
 * found under the picture's base name followed by an underscore. The picture and page rectangles
 * are clipped together first. The blend runs only when companion_fit accepts the companion and the
 * page is full colour, and the result tells what was drawn and what became of the companion.
 */
#include "graphics/picture_unpack.h"

#include <string>

#include "graphics/copy_ops.h"

namespace vostel {
namespace {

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
  // When clipping leaves nothing on the page, the result keeps no changed rectangle and the
  // companion is not looked for.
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
        copy_rect_alpha(*src, *a, s, page, alpha_of(c.pages, page, d), d, 0);
        out.changed = d;
        return out;
      }
    }
  }
  copy_rect(*src, s, page, d);
  out.changed = d;
  return out;
}

}  // namespace vostel
