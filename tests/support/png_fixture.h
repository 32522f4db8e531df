// PNG files written with libpng for the picture tests, in every form the loader meets: each
// colour type, with or without a tRNS chunk, plain or Adam7 interlaced, and in depths it refuses.
// Frames that the headless platform wrote are read back with the engine's own PNG reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vostel::test {

struct PngFixture {
  PngFixture(uint32_t w, uint32_t h, int type, int bits = 8, bool adam7 = false,
             std::vector<uint8_t> stored = {}, std::vector<uint8_t> colours = {},
             std::vector<uint8_t> alphas = {},
             std::optional<std::vector<uint16_t>> key = std::nullopt)
      : width(w),
        height(h),
        colour_type(type),
        depth(bits),
        interlaced(adam7),
        samples(std::move(stored)),
        palette(std::move(colours)),
        trns(std::move(alphas)),
        trns_colour(std::move(key)) {}

  uint32_t width = 1;
  uint32_t height = 1;
  int colour_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int depth = 8;
  bool interlaced = false;
  // Samples as the file stores them, packed rows (depth 16: big-endian pairs).
  std::vector<uint8_t> samples;
  std::vector<uint8_t> palette;  // red, green, blue per entry (colour type 3)
  std::vector<uint8_t> trns;     // palette alphas (colour type 3)
  // The transparent grey (colour type 0) or red, green, blue (colour type 2).
  std::optional<std::vector<uint16_t>> trns_colour;
};

std::vector<uint8_t> png_file(const PngFixture& f);

// A frame the headless platform wrote: width, height and packed blue, green, red rows.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgr;
  // The pixel at (x, y) as 0xRRGGBB.
  uint32_t rgb(int32_t x, int32_t y) const;
};
std::optional<Frame> read_frame(const std::string& host_path);

}  // namespace vostel::test
