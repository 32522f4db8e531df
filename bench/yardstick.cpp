// The yardstick every benchmark run prints beside its own figures, so results read as ratios
// that hold from one machine to another: memory copy bandwidth of 1 MiB blocks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_Yardstick_Memcpy1MiB(benchmark::State& state) {
  std::vector<char> from(1 << 20, 'x');
  std::vector<char> to(1 << 20);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_Yardstick_Memcpy1MiB);

}  // namespace
