// Drawing a picture file into a page at a point (the pic_unpack built-in): the picture is copied
// as it is, or, when it has an alpha companion, blended through the companion's transparencies.
// The checks the built-in reports (a live page, a picture found, no full-colour picture into a
// paletted page) come before; what is left here cannot fail except through the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/images.h"
#include "graphics/page.h"

namespace vostel {

// What became of a picture's alpha companion.
enum class Companion {
  kNone,          // none (or none could be read): a plain copy
  kUsed,          // blended through it
  kNotPaletted,   // a full-colour companion is no alpha page: a plain copy
  kOtherSize,     // a companion of another size: a plain copy
  kPalettedPage,  // the blend writes full colour, the page is paletted: nothing drawn
};

// kUsed when `alpha` can serve as the transparency of `picture`: paletted and of the same size;
// else the reason why not.
Companion companion_fit(const Page& picture, const Page& alpha);

struct Unpacked {
  std::optional<PageRect> changed;  // the destination rectangle drawn, if any
  Companion companion = Companion::kNone;
};

// Draws the picture `file` (found by image_find) into `page` with its top-left corner at (x, y).
Unpacked picture_unpack(ImageContext& c, Page& page, std::string_view file, int32_t x, int32_t y);

}  // namespace vostel
