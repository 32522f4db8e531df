// The frame pass on a 1280 x 720 screen whose every tile changed: a full-screen background
// sprite and sprites with soft-edged transparency drawn tile by tile, beside memcpy of the bytes
// the layers hold (what drawing them could cost at the least), measured in the same run.
//
//   Recompose_FullScreenAlpha/4   background + 4 screen-sized alpha sprites
//   Recompose_Characters/5, /30   background + 5 or 30 character-sized (320 x 480) alpha sprites
//   Recompose_Yardstick_Memcpy/N  memcpy of N bytes (the layers of the full-screen case)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/sprite_frame.h"

namespace vostel::bench {
namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int64_t kFrameBytes = int64_t{kWidth} * kHeight * 3;

// Opaque inside an ellipse, transparent outside, a soft edge between.
uint8_t soft_edge(int32_t x, int32_t y, int32_t w, int32_t h) {
  const double dx = (x - w / 2.0) / (w * 0.4);
  const double dy = (y - h / 2.0) / (h * 0.45);
  const double edge = (std::sqrt(dx * dx + dy * dy) - 1.0) * 120.0;
  return static_cast<uint8_t>(std::clamp(128.0 + edge * 64.0, 0.0, 255.0));
}

int32_t random_page(Graphics& g, int32_t w, int32_t h, std::mt19937& random) {
  const int32_t handle = page_create_blank(g.pages, w, h, false, true);
  Page& p = *page_find(g.pages, handle);
  for (size_t i = 0; i < p.byte_size(); ++i) p.bits[i] = static_cast<uint8_t>(random());
  return handle;
}

// A screen with a background sprite and `count` alpha sprites of w x h scattered over it.
struct Screenful {
  Graphics g;
  int32_t front = 0;

  Screenful(int count, int32_t w, int32_t h) {
    std::mt19937 random(5);
    front = page_create_blank(g.pages, kWidth, kHeight, false, true);
    g.screen.client_width = kWidth;
    g.screen.client_height = kHeight;
    set_front_page(g.screen, g.pages, front);
    add(random_page(g, kWidth, kHeight, random), 0, 0);
    const int32_t picture = random_page(g, w, h, random);
    Page& p = *page_find(g.pages, picture);
    p.alpha = page_create_blank(g.pages, w, h, true, true);
    Page& a = *page_find(g.pages, p.alpha);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) a.row(y)[x] = soft_edge(x, y, w, h);
    }
    for (int i = 0; i < count; ++i) {
      add(picture, static_cast<int32_t>(random() % static_cast<uint32_t>(kWidth - w + 1)),
          static_cast<int32_t>(random() % static_cast<uint32_t>(kHeight - h + 1)));
    }
    compose_frame(g, 1);
  }

  void add(int32_t page, int32_t x, int32_t y) {
    const Page& p = *page_find(g.pages, page);
    Sprite* s = sprite_create(g, page, {0, 0, p.width, p.height}, front, false, 0);
    sprite_move(*s, x, y, 0, 0, change_sink(g));
  }

  void recompose(uint32_t now) {
    page_changed(g, front, {0, 0, kWidth, kHeight});
    compose_frame(g, now);
    g.screen.damage.clear();
  }
};

void run(benchmark::State& state, Screenful& screen, int64_t layer_bytes) {
  uint32_t now = 2;
  for (auto _ : state) {
    screen.recompose(now++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * layer_bytes);
  state.counters["layer_bytes"] = static_cast<double>(layer_bytes);
}

void BM_Recompose_FullScreenAlpha(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Screenful screen(count, kWidth, kHeight);
  run(state, screen, kFrameBytes * (count + 1));
}
BENCHMARK(BM_Recompose_FullScreenAlpha)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_Recompose_Characters(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Screenful screen(count, 320, 480);
  run(state, screen, kFrameBytes + int64_t{320} * 480 * 3 * count);
}
BENCHMARK(BM_Recompose_Characters)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_Recompose_Yardstick_Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(bytes, 7);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Recompose_Yardstick_Memcpy)->Arg(kFrameBytes * 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vostel::bench
