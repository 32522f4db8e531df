/*
 * Decodes RCT (full colour) and RC8 (paletted) files into new transient pages, lays a difference
 * picture over its base, and builds pages from packed pixels. Each decoder reads the header and
 * allocates a page of the header's size. It then decompresses the rows packed tightly at the start
 * of that page's memory and spreads them out to the padded stride, so no second buffer is needed.
 * Failures go out through the PictureFiles warning and out-of-memory hooks.
 */
#include "graphics/picture_decode.h"

#include <algorithm>
#include <cstring>

#include "common/encoding.h"
#include "common/rc8.h"
#include "common/rct.h"

namespace vostel {
namespace {

// Used when the header cannot be read; faults inside the compressed data use warn_damaged.
void warn_unreadable(PictureFiles& files, std::string_view name, PictureError error) {
  files.warn(sjis("画像ファイル[") + std::string(name) + sjis("]が読めません: ") +
             picture_error_text(error));
}

void warn_damaged(PictureFiles& files, std::string_view name, PictureError error) {
  files.warn(sjis("画像ファイル[") + std::string(name) + sjis("]のデータが壊れています: ") +
             picture_error_text(error));
}

// A blank transient page, or 0 after the engine heard of memory running out.
Page* new_page(Pages& pages, PictureFiles& files, uint32_t width, uint32_t height, bool paletted,
               bool persistent = false) {
  // Every reason page_create_blank gives, too large included, is passed on as memory running out.
  PageAllocError error = PageAllocError::kNone;
  const int32_t handle =
      page_create_blank(pages, static_cast<int32_t>(width), static_cast<int32_t>(height), paletted,
                        persistent, &error);
  if (!handle) {
    files.out_of_memory();
    return nullptr;
  }
  return page_find(pages, handle);
}

// The packed rows decoded at the start of the page's memory move to their places, bottom row
// first so that none is overwritten before it moved; the bytes after each row are cleared.
void spread_rows(Page& page, size_t row_bytes) {
  uint8_t* const bits = page.bits.get();
  // Row y's packed start, y x row_bytes, never lies after its place, y x stride, so going from the
  // bottom up reads only bytes no earlier move has written. With a full-colour width of 5,
  // row_bytes is 15 and the stride 16, so row 1 moves from byte 15 to byte 16.
  for (int32_t y = page.height - 1; y >= 0; --y) {
    uint8_t* const row = page.row(y);
    std::memmove(row, bits + static_cast<size_t>(y) * row_bytes, row_bytes);
    // The padding is cleared because bytes of the next packed row may have been left there.
    std::memset(row + row_bytes, 0, static_cast<size_t>(page.stride) - row_bytes);
  }
}

}  // namespace

DecodedPicture picture_decode_rct(Pages& pages, PictureFiles& files, std::string_view name,
                                  std::span<const uint8_t> file) {
  DecodedPicture out;
  PictureError error = PictureError::kNone;
  const auto header = rct_read_header(file, &error);
  if (!header) {
    warn_unreadable(files, name, error);
    return out;
  }
  Page* page = new_page(pages, files, header->width, header->height, false);
  if (!page) return out;
  // A packed row of width x 3 bytes never exceeds the stride, so the packed span fits in the
  // page's memory.
  const size_t row_bytes = size_t{header->width} * 3;
  const std::span<uint8_t> packed(page->bits.get(), row_bytes * header->height);
  // On damage the page is kept with the rows decoded so far, and the spread still runs.
  if (!rct_decompress_into(*header, file, packed, &error)) warn_damaged(files, name, error);
  spread_rows(*page, row_bytes);
  out.page = page->handle;
  // The base name is handed up, so the caller can decode the base and apply the difference.
  out.difference_base = header->base_name;
  return out;
}

DecodedPicture picture_decode_rc8(Pages& pages, PictureFiles& files, std::string_view name,
                                  std::span<const uint8_t> file) {
  DecodedPicture out;
  PictureError error = PictureError::kNone;
  const auto header = rc8_read_header(file, &error);
  if (!header) {
    warn_unreadable(files, name, error);
    return out;
  }
  Page* page = new_page(pages, files, header->width, header->height, true);
  if (!page) return out;
  // The file's three-byte entries are copied in the same byte order into the page's four-byte
  // entries, with the reserved byte set to 0.
  for (size_t i = 0; i < 256; ++i) {
    page->palette[i * 4] = header->palette[i * 3];
    page->palette[i * 4 + 1] = header->palette[i * 3 + 1];
    page->palette[i * 4 + 2] = header->palette[i * 3 + 2];
    page->palette[i * 4 + 3] = 0;
  }
  const size_t row_bytes = header->width;
  const std::span<uint8_t> packed(page->bits.get(), row_bytes * header->height);
  if (!rc8_decompress_into(*header, file, packed, &error)) warn_damaged(files, name, error);
  spread_rows(*page, row_bytes);
  out.page = page->handle;
  return out;
}

void picture_apply_difference(Page& picture, const Page& base) {
  if (picture.paletted || base.paletted) return;
  // Only the overlap is patched: a 100 x 50 picture over an 80 x 60 base is patched in its
  // top-left 80 x 50.
  const int32_t width = std::min(picture.width, base.width);
  const int32_t height = std::min(picture.height, base.height);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = picture.row(y);
    const uint8_t* b = base.row(y);
    for (int32_t x = 0; x < width; ++x, p += 3, b += 3) {
      // Pixel bytes are blue, green, red, so 0, 0, 255 is pure red.
      if (p[0] == 0 && p[1] == 0 && p[2] == 255) std::memcpy(p, b, 3);
    }
  }
}

int32_t picture_page_from_packed(Pages& pages, PictureFiles& files, int32_t width, int32_t height,
                                 bool paletted, bool persistent, std::span<const uint8_t> packed) {
  Page* page = new_page(pages, files, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        paletted, persistent);
  if (!page) return 0;
  const size_t row_bytes = static_cast<size_t>(width) * (paletted ? 1 : 3);
  // Rows are copied only while packed holds them whole. At width 3 in full colour (9 bytes a row),
  // 10 bytes give one row, and the rest of the page stays zero.
  for (int32_t y = 0; y < height && packed.size() >= (static_cast<size_t>(y) + 1) * row_bytes;
       ++y) {
    std::memcpy(page->row(y), packed.data() + static_cast<size_t>(y) * row_bytes, row_bytes);
  }
  return page->handle;
}

}  // namespace vostel
