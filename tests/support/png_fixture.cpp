/*
 * Builds PNG files in memory with libpng from a PngFixture, and reads frames back through the
 * engine's png_decode. png_file hands libpng a callback that appends to a vector, sets the header,
 * optional palette and tRNS, then writes padded rows from the fixture's samples. read_frame turns
 * a decoded picture into a Frame, whose rgb() reads single pixels out of the packed blue-green-red
 * bytes.
 */
#include "support/png_fixture.h"

#include <png.h>

#include "graphics/png_image.h"
#include "support/temp_dir.h"

namespace vostel::test {
namespace {

// libpng write callback: the io pointer is the vector that png_set_write_fn registered.
void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Output goes to memory, so a flush has nothing to do.
void on_flush(png_structp) {}

// Samples per pixel for each PNG colour type; grey (0) and palette (3) both take one.
size_t channels(int colour_type) {
  switch (colour_type) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

std::vector<uint8_t> png_file(const PngFixture& f) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error; the result is then an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, on_write, on_flush);
  png_set_IHDR(png, info, f.width, f.height, f.depth, f.colour_type,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Palette entries come from complete red, green, blue triples; leftover bytes are ignored.
  for (size_t i = 0; i + 2 < f.palette.size(); i += 3) {
    palette.push_back({f.palette[i], f.palette[i + 1], f.palette[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // Palette alphas take precedence over a transparent colour key.
  if (!f.trns.empty()) {
    png_set_tRNS(png, info, f.trns.data(), static_cast<int>(f.trns.size()), nullptr);
  } else if (f.trns_colour) {
    png_color_16 c{};
    const auto& v = *f.trns_colour;
    // One value is a grey key, three are red, green, blue; any other count leaves the key all
    // zero.
    if (v.size() == 1) c.gray = v[0];
    if (v.size() == 3) {
      c.red = v[0];
      c.green = v[1];
      c.blue = v[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  png_write_info(png, info);
  // Bytes per row, e.g. width 2, RGB, depth 16 gives 2 × 3 × 16 / 8 = 12.
  const size_t row_bytes = f.width * channels(f.colour_type) * static_cast<size_t>(f.depth) / 8;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> samples = f.samples;
  // The samples are padded with zeros or cut to exactly `height` rows, so every row pointer stays
  // inside the buffer.
  samples.resize(row_bytes * f.height);
  for (uint32_t y = 0; y < f.height; ++y) rows.push_back(samples.data() + y * row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t Frame::rgb(int32_t x, int32_t y) const {
  // Three bytes per pixel, rows packed without padding.
  const uint8_t* p = &bgr[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
  // The bytes are stored blue first, so they are reversed into 0xRRGGBB.
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

std::optional<Frame> read_frame(const std::string& host_path) {
  const std::string bytes = read_file(host_path);
  const auto picture = png_decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) return std::nullopt;
  return Frame{static_cast<int32_t>(picture->width), static_cast<int32_t>(picture->height),
               picture->bgr};
}

}  // namespace vostel::test
