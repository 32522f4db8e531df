// RCT and RC8 files decoded into pages. The decompression runs straight in the page's memory and
// the rows are then spread to the page's stride. Damaged compressed data leave the page with what
// was decoded before the fault and one warning; a header that cannot be used gives no page and
// one warning.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/page.h"
#include "graphics/picture_files.h"

namespace vostel {

struct DecodedPicture {
  int32_t page = 0;             // a new transient page, or 0
  std::string difference_base;  // an RCT difference picture's base file name
};

// `name` is the file's name, for the warnings.
DecodedPicture picture_decode_rct(Pages& pages, PictureFiles& files, std::string_view name,
                                  std::span<const uint8_t> file);
DecodedPicture picture_decode_rc8(Pages& pages, PictureFiles& files, std::string_view name,
                                  std::span<const uint8_t> file);

// Where the picture stores pure red (blue 0, green 0, red 255) the base's pixel at the same place
// shows instead, as far as the two overlap. A paletted base changes nothing.
void picture_apply_difference(Page& picture, const Page& base);

// A new transient page from packed pixels (3 bytes a pixel full colour, 1 byte paletted with the
// grey ramp); 0 when none could be made (`files` hears of memory running out).
int32_t picture_page_from_packed(Pages& pages, PictureFiles& files, int32_t width, int32_t height,
                                 bool paletted, bool persistent, std::span<const uint8_t> packed);

}  // namespace vostel
