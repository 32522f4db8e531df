#include "graphics/png_image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/picture_header.h"

namespace vostel {
namespace {

// Ancillary chunks a hostile file could make libpng keep in memory are bounded too.
constexpr png_alloc_size_t kChunkMemoryMax = 8u << 20;

// Everything the reading touches lives here, outside the frame that calls setjmp, so a long jump
// out of libpng skips no destructor and leaves nothing indeterminate.
struct PngRead {
  std::span<const uint8_t> file;
  size_t pos = 0;
  std::string error;
  // The header.
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour_type = 0;
  int interlace = 0;
  // The palette and the transparency chunk.
  std::array<uint8_t, 256 * 3> palette{};  // red, green, blue; missing entries stay black
  int palette_count = 0;
  bool has_trns = false;
  std::array<uint8_t, 256> trns{};  // palette alphas
  int trns_count = 0;
  png_color_16 trns_colour{};
  // The samples as stored, row after row.
  size_t channels = 0;
  std::vector<uint8_t> samples;
  std::vector<png_bytep> rows;
};

void on_read(png_structp png, png_bytep out, png_size_t size) {
  auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
  if (r->file.size() - r->pos < size) png_error(png, "the file ends too early");
  std::memcpy(out, r->file.data() + r->pos, size);
  r->pos += size;
}

void on_error(png_structp png, png_const_charp message) {
  auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
  r->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

size_t channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 0;
  }
}

// The header, palette and transparency, then every row (all passes of an interlaced file, which
// libpng places where the standard puts them). False with r.error set on any refusal. No object
// with a destructor may live in this frame.
bool read_samples(png_structp png, png_infop info, PngRead& r) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &r, on_read);
  png_set_user_limits(png, kPictureSideMax, kPictureSideMax);
  png_set_chunk_malloc_max(png, kChunkMemoryMax);
  png_read_info(png, info);
  png_get_IHDR(png, info, &r.width, &r.height, &r.depth, &r.colour_type, &r.interlace, nullptr,
               nullptr);
  r.channels = channels_of(r.colour_type);
  if (r.depth != 8) png_error(png, "only a bit depth of 8 is read");
  if (r.channels == 0) png_error(png, "unknown colour type");
  if (r.interlace != PNG_INTERLACE_NONE && r.interlace != PNG_INTERLACE_ADAM7) {
    png_error(png, "unknown interlace method");
  }
  if (picture_size_check(r.width, r.height) != PictureError::kNone) {
    png_error(png, "the picture is too large");
  }
  if (r.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    if (png_get_PLTE(png, info, &palette, &r.palette_count) & PNG_INFO_PLTE) {
      if (r.palette_count > 256) r.palette_count = 256;
      for (int i = 0; i < r.palette_count; ++i) {
        r.palette[i * 3] = palette[i].red;
        r.palette[i * 3 + 1] = palette[i].green;
        r.palette[i * 3 + 2] = palette[i].blue;
      }
    }
  }
  png_bytep trns = nullptr;
  png_color_16p trns_colour = nullptr;
  if (png_get_tRNS(png, info, &trns, &r.trns_count, &trns_colour) & PNG_INFO_tRNS) {
    r.has_trns = true;
    if (r.colour_type == PNG_COLOR_TYPE_PALETTE && trns) {
      if (r.trns_count > 256) r.trns_count = 256;
      std::memcpy(r.trns.data(), trns, static_cast<size_t>(std::max(r.trns_count, 0)));
    } else if (trns_colour) {
      r.trns_colour = *trns_colour;
    }
  }
  if (r.interlace == PNG_INTERLACE_ADAM7) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t row_bytes = size_t{r.width} * r.channels;
  if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row size");
  r.samples.resize(row_bytes * r.height);
  r.rows.resize(r.height);
  for (size_t y = 0; y < r.height; ++y) r.rows[y] = r.samples.data() + y * row_bytes;
  // What follows the image data is not read: a file cut after its last row still shows.
  png_read_image(png, r.rows.data());
  return true;
}

// The engine's colours and transparencies of the samples read.
PngPicture convert(const PngRead& r) {
  PngPicture out;
  out.width = r.width;
  out.height = r.height;
  const size_t pixels = size_t{r.width} * r.height;
  out.bgr.resize(pixels * 3);
  const bool has_channel =
      r.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA || r.colour_type == PNG_COLOR_TYPE_RGB_ALPHA;
  out.has_alpha = has_channel || r.has_trns;
  if (out.has_alpha) out.alpha.assign(pixels, 0);
  const uint8_t* s = r.samples.data();
  uint8_t* c = out.bgr.data();
  for (size_t i = 0; i < pixels; ++i, s += r.channels, c += 3) {
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t alpha = 0;
    switch (r.colour_type) {
      case PNG_COLOR_TYPE_GRAY:
        red = green = blue = s[0];
        if (r.has_trns && s[0] == r.trns_colour.gray) alpha = 255;
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        red = green = blue = s[0];
        alpha = static_cast<uint8_t>(255 - s[1]);
        break;
      case PNG_COLOR_TYPE_RGB:
        red = s[0];
        green = s[1];
        blue = s[2];
        if (r.has_trns && red == r.trns_colour.red && green == r.trns_colour.green &&
            blue == r.trns_colour.blue) {
          alpha = 255;
        }
        break;
      case PNG_COLOR_TYPE_RGB_ALPHA:
        red = s[0];
        green = s[1];
        blue = s[2];
        alpha = static_cast<uint8_t>(255 - s[3]);
        break;
      default: {  // palette: an index beyond the palette is black
        const uint8_t index = s[0];
        if (index < r.palette_count) {
          red = r.palette[index * 3];
          green = r.palette[index * 3 + 1];
          blue = r.palette[index * 3 + 2];
        }
        if (r.has_trns && index < r.trns_count) alpha = static_cast<uint8_t>(255 - r.trns[index]);
        break;
      }
    }
    c[0] = blue;
    c[1] = green;
    c[2] = red;
    if (out.has_alpha) out.alpha[i] = alpha;
  }
  return out;
}

}  // namespace

std::optional<PngPicture> png_decode(std::span<const uint8_t> file, std::string* why) {
  PngRead r;
  r.file = file;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
    if (why) *why = "libpng could not be set up";
    return std::nullopt;
  }
  const bool read = read_samples(png, info, r);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) {
    if (why) *why = r.error;
    return std::nullopt;
  }
  return convert(r);
}

}  // namespace vostel
