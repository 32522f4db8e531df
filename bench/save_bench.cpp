// Saves of a large game state: 2000 global integers and 100 integer arrays of 1000 elements,
// beside memcpy of the bytes the arrays hold (what copying them could cost at the least),
// measured in the same run.
//
//   Save_SnapshotTake       what `save_point` does: the deep copy of every value
//   Save_FileBytes          the file built from the snapshot (records, object area)
//   Save_FileWrite          the same written through the atomic writer (temporary file, rename)
//   Save_Parse              a file read into the checked staging copy (what a load does first)
//   Save_Yardstick_Memcpy   memcpy of the arrays' 400000 bytes
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "persist/engine_saves.h"
#include "persist/save_format.h"
#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "vasm/vasm.h"

namespace vostel::bench {
namespace {

constexpr int kGlobals = 2000;
constexpr int kArrays = 100;
constexpr int kElements = 1000;

struct BigState {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vostel_save_bench";
  HeadlessPlatform platform;
  Engine engine{platform, (std::filesystem::create_directories(dir), dir.string())};

  BigState() {
    // The main thread stands in a module, as at a real save point, so that the file loads.
    std::filesystem::create_directories(dir / "scenario");
    const vasm::Assembled start =
        vasm::assemble(".entry main\n.function $init@GLOBAL\n  push.i 0\n  ret\nmain:\n  ret\n");
    write_file_atomic((dir / "scenario/start.mjo").string(), start.bytes, nullptr);
    sources_register_startup(engine);
    Interp& in = engine.interp;
    in.thread = &thread_create(engine, 0);
    module_enter(engine, "start");
    for (int i = 0; i < kGlobals; ++i) {
      ScriptValue& v = in.globals.find_or_add(static_cast<uint32_t>(i + 1), kScopeGlobal, nullptr);
      v.i = i;
    }
    for (int i = 0; i < kArrays; ++i) {
      ScriptValue& v =
          in.globals.find_or_add(static_cast<uint32_t>(100000 + i), kScopeGlobal, nullptr);
      v.type = kTypeIntArray;
      v.a = array_new(engine, kTypeInt, kElements, 1, 1);
      for (int k = 0; k < kElements; ++k) v.a->ints()[k] = k * i;
    }
  }
  ~BigState() { std::filesystem::remove_all(dir); }
  std::vector<uint8_t> file() {
    Saves& s = *engine.saves;
    return save_file_bytes(s.header, s.thumbnail, s.frames, {s.globals, s.thread, s.stack});
  }
};

BigState& state() {
  static BigState s;
  return s;
}

void BM_Save_SnapshotTake(benchmark::State& st) {
  BigState& s = state();
  for (auto _ : st) save_snapshot_take(s.engine);
  st.SetBytesProcessed(st.iterations() * int64_t{kArrays} * kElements * 4);
}
BENCHMARK(BM_Save_SnapshotTake)->Unit(benchmark::kMicrosecond);

void BM_Save_FileBytes(benchmark::State& st) {
  BigState& s = state();
  save_snapshot_take(s.engine);
  for (auto _ : st) benchmark::DoNotOptimize(s.file());
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(s.file().size()));
}
BENCHMARK(BM_Save_FileBytes)->Unit(benchmark::kMicrosecond);

void BM_Save_FileWrite(benchmark::State& st) {
  BigState& s = state();
  save_snapshot_take(s.engine);
  const std::string path = (s.dir / "vostel_0001.sav").string();
  for (auto _ : st) benchmark::DoNotOptimize(write_file_atomic(path, s.file()));
}
BENCHMARK(BM_Save_FileWrite)->Unit(benchmark::kMicrosecond);

void BM_Save_Parse(benchmark::State& st) {
  BigState& s = state();
  save_snapshot_take(s.engine);
  const std::vector<uint8_t> file = s.file();
  if (!save_parse(file)) {
    st.SkipWithError("the snapshot's own file does not parse");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(save_parse(file));
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_Save_Parse)->Unit(benchmark::kMicrosecond);

void BM_Save_Yardstick_Memcpy(benchmark::State& st) {
  const size_t bytes = size_t{kArrays} * kElements * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Save_Yardstick_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vostel::bench
