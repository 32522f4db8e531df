// Picture decoding: a 1280 x 720 picture of the kind games show (flat sky, gradients, a busy
// middle) decoded from RCT, RC8 and PNG, in megabytes of decoded pixels a second. Beside each,
// memcpy of the same output bytes: the least any decoder can cost.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "common/rc8.h"
#include "common/rct.h"
#include "graphics/png_image.h"
#include "picenc/picenc.h"

namespace {

// This is the same frame size as the graphic benchmarks. scene() holds three bytes a pixel
// (2764800 bytes) and indices() one byte a pixel (921600 bytes).
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

// Blue, green, red: a flat band at the top, smooth gradients below, noise in a middle band.
const std::vector<uint8_t>& scene() {
  // The scene is built once on first call and shared by every benchmark, so building it is never
  // timed.
  static const std::vector<uint8_t> bgr = [] {
    std::vector<uint8_t> out(size_t{kWidth} * kHeight * 3);
    uint32_t state = 7;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        uint8_t* p = &out[(size_t{y} * kWidth + x) * 3];
        // The generator advances on every pixel, even where its value is unused, so the noise at a
        // pixel depends only on its position.
        state = state * 1103515245u + 12345u;
        // Rows 0 to 199 hold a single colour. In rows 200 to 399, x from 301 to 899 takes noise in
        // blue and x's low byte in green, which wraps every 256 columns. Everywhere else is a
        // gradient with blue y / 4 (0 to 179) and green x / 6 (0 to 213).
        if (y < 200) {
          p[0] = 230, p[1] = 180, p[2] = 120;
        } else if (y < 400 && x > 300 && x < 900) {
          p[0] = static_cast<uint8_t>(state >> 24), p[1] = static_cast<uint8_t>(x), p[2] = 90;
        } else {
          p[0] = static_cast<uint8_t>(y / 4), p[1] = static_cast<uint8_t>(x / 6), p[2] = 60;
        }
      }
    }
    return out;
  }();
  return bgr;
}

// The scene in 256 colours: every fourth level of green and blue, a few reds.
const std::vector<uint8_t>& indices() {
  static const std::vector<uint8_t> out = [] {
    const auto& bgr = scene();
    std::vector<uint8_t> idx(size_t{kWidth} * kHeight);
    for (size_t i = 0; i < idx.size(); ++i) {
      // This packs the top two bits of blue into bits 6-7, the top three bits of green into bits
      // 3-5 and the top three bits of red into bits 0-2. For example, the sky pixel 230, 180, 120
      // gives 192 | 40 | 3 = 235.
      idx[i] = static_cast<uint8_t>((bgr[i * 3] >> 6) << 6 | (bgr[i * 3 + 1] >> 5) << 3 |
                                    bgr[i * 3 + 2] >> 5);
    }
    return idx;
  }();
  return out;
}

// This is libpng's write callback: it appends each chunk of encoded bytes to the vector set as the
// io pointer.
void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

std::vector<uint8_t> scene_png() {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any later error, and the function then returns an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, on_write, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // scene() stores blue first, so libpng is told to swap to the RGB order the header declares.
  png_set_bgr(png);
  png_write_info(png, info);
  std::vector<uint8_t> rows = scene();
  for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, &rows[size_t{y} * kWidth * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BM_Decode_Rct(benchmark::State& state) {
  // Encoding and header parsing happen once, before the loop, so only decompression into the
  // reused buffer is timed.
  const auto file = vostel::picenc::rct_encode(kWidth, kHeight, scene());
  const auto header = vostel::rct_read_header(file);
  std::vector<uint8_t> out(scene().size());
  for (auto _ : state) {
    if (!header || !vostel::rct_decompress_into(*header, file, out)) state.SkipWithError("bad");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // The byte count is the decoded output, not the file, so this rate compares directly with the
  // memcpy yardstick of the same size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_Decode_Rct);

void BM_Decode_Rc8(benchmark::State& state) {
  const auto file =
      vostel::picenc::rc8_encode(kWidth, kHeight, vostel::picenc::grey_palette(), indices());
  const auto header = vostel::rc8_read_header(file);
  // The output is one byte a pixel, which matches the second memcpy yardstick.
  std::vector<uint8_t> out(indices().size());
  for (auto _ : state) {
    if (!header || !vostel::rc8_decompress_into(*header, file, out)) state.SkipWithError("bad");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_Decode_Rc8);

void BM_Decode_Png(benchmark::State& state) {
  const auto file = scene_png();
  for (auto _ : state) {
    // Unlike the other two decoders, each iteration decodes into a newly returned picture, so
    // whatever making that picture costs is part of the PNG figure.
    const auto picture = vostel::png_decode(file);
    if (!picture) state.SkipWithError("bad");
    benchmark::DoNotOptimize(picture->bgr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene().size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_Decode_Png);

// The yardsticks: the decoded bytes of each format copied once.
void BM_Decode_Yardstick_Memcpy(benchmark::State& state) {
  // The argument is the byte count: 2764800 for the three-byte decoders and 921600 for RC8. The
  // source bytes are the start of scene().
  const size_t bytes = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> from(scene().begin(), scene().begin() + static_cast<ptrdiff_t>(bytes));
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Decode_Yardstick_Memcpy)->Arg(kWidth* kHeight * 3)->Arg(kWidth* kHeight);

}  // namespace
