// The way of a frame to the screen on the SDL back end (dummy video driver, software renderer):
// a whole 1280 x 720 frame uploaded, scaled and shown, and a frame of which two rows of tiles
// changed. Beside each, memcpy of the same bytes: the least any upload can cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kStride = kWidth * 3;
constexpr int32_t kTileRows = 2 * 60;

// One window for every benchmark of the run; nullptr when SDL cannot make one.
vostel::SdlPlatform* platform() {
  static const std::unique_ptr<vostel::SdlPlatform> p =
      []() -> std::unique_ptr<vostel::SdlPlatform> {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    vostel::SdlOptions o;
    o.software_render = true;
    o.every_frame = true;
    auto made = std::make_unique<vostel::SdlPlatform>(o);
    std::string error;
    vostel::WindowDesc desc;
    desc.client_width = kWidth;
    desc.client_height = kHeight;
    if (!made->init(&error) || !made->window_create(desc)) return nullptr;
    return made;
  }();
  return p.get();
}

std::vector<uint8_t>& picture() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(static_cast<size_t>(kStride) * kHeight);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
  }();
  return bytes;
}

void present(benchmark::State& state, int32_t rows) {
  vostel::SdlPlatform* p = platform();
  if (!p) {
    state.SkipWithError("no SDL window under the dummy driver");
    return;
  }
  const vostel::FrameView frame{picture().data(), kWidth, kHeight, kStride};
  const vostel::Rect band{0, 300, kWidth, rows};
  p->present(frame, {});  // the texture exists before timing
  for (auto _ : state) {
    if (rows == kHeight) {
      p->present(frame, {});
    } else {
      p->present(frame, {&band, 1});
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * rows);
}

void copy_same_bytes(benchmark::State& state, int32_t rows) {
  std::vector<uint8_t> to(static_cast<size_t>(kStride) * kHeight);
  const size_t bytes = static_cast<size_t>(kStride) * static_cast<size_t>(rows);
  for (auto _ : state) {
    std::memcpy(to.data(), picture().data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Present_WholeFrame1280x720(benchmark::State& s) { present(s, kHeight); }
void BM_Present_TwoTileRows1280(benchmark::State& s) { present(s, kTileRows); }
void BM_Memcpy_WholeFrame1280x720(benchmark::State& s) { copy_same_bytes(s, kHeight); }
void BM_Memcpy_TwoTileRows1280(benchmark::State& s) { copy_same_bytes(s, kTileRows); }

BENCHMARK(BM_Present_WholeFrame1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_WholeFrame1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Present_TwoTileRows1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_TwoTileRows1280)->Unit(benchmark::kMillisecond);

}  // namespace
