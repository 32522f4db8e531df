/*
 * Encodes a BGR frame into an in-memory RGB PNG with libpng and then passes the bytes to
 * write_file_atomic. The target file is therefore written only once the whole image exists.
 * on_write and on_flush send libpng's output into a vector instead of a file, and write_png_rgb
 * writes the header, the rows and the end in that order.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "common/atomic_file.h"

namespace vostel {
namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, and each chunk
// is appended to it.
void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Nothing to flush while the output collects in memory.
void on_flush(png_structp) {}

}  // namespace

bool write_png_rgb(const std::string& host_path, const FrameView& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 3) {
    return false;
  }
  std::vector<uint8_t> encoded;
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this setjmp, which frees the structs and fails.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &encoded, on_write, on_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A low level, trading file size for speed.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* src = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
    for (int32_t x = 0; x < frame.width; ++x) {
      // The source holds each pixel as B, G, R; PNG wants R, G, B, so the first and last bytes
      // swap.
      row[x * 3 + 0] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3 + 0];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return write_file_atomic(host_path, encoded);
}

}  // namespace vostel
