// Data-file lookups across the 61 start-up sources, and folder indexing.
//
// The game folder made for the lookups: "update" is a folder of 10 000 files, "voice1" (the last
// source) an archive of 100 000 members, and every other source a folder of 100 files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "shell/engine.h"
#include "varc/varc.h"

namespace {

using vostel::Engine;
using vostel::HeadlessPlatform;

// Makes a fresh directory under $TMPDIR, or /tmp when TMPDIR is unset or empty. mkdtemp fills in
// the XXXXXX in place, so the returned pattern is the path it made; without a folder no benchmark
// can run, so a failure aborts.
std::string make_temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-bench-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Writes `files` one-byte .png files named prefix plus index into subfolders d0, d1, …, with
// per_subfolder files in each. For example, 10000 files at 1000 give d0 to d9, with u0 to u999 in
// d0. Each subfolder is created when i reaches a multiple of per_subfolder, so i must start at 0.
void fill_folder(const std::string& dir, const std::string& prefix, int files, int per_subfolder) {
  for (int i = 0; i < files; ++i) {
    const std::string sub = dir + "/d" + std::to_string(i / per_subfolder);
    if (i % per_subfolder == 0) std::filesystem::create_directories(sub);
    std::ofstream(sub + "/" + prefix + std::to_string(i) + ".png") << 'x';
  }
}

// One game folder shared by every lookup benchmark, made on first use and removed at exit.
struct LookupGame {
  // Members are built in declaration order, so dir and platform exist before engine takes them.
  LookupGame() : dir(make_temp_dir()), platform(), engine(platform, dir) {
    fill_folder(dir + "/update", "u", 10000, 1000);
    // voice1 gets no folder: it is written below as voice1.arc.
    for (const auto& [name, audio] : vostel::startup_source_names()) {
      if (name == "voice1") continue;
      fill_folder(dir + "/" + name, name + "_", 100, 100);
    }
    std::vector<varc::Member> members;
    members.reserve(100000);
    for (int i = 0; i < 100000; ++i) members.push_back({"v" + std::to_string(i) + ".ogg", {1, 2}});
    const auto archive = varc::build_archive(members);
    std::ofstream(dir + "/voice1.arc", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.bytes.data()),
               static_cast<std::streamsize>(archive.bytes.size()));
    // Registration comes after every file and the archive are written, so the indexing sees all of
    // them.
    vostel::sources_register_startup(engine);
  }
  ~LookupGame() { std::filesystem::remove_all(dir); }
  std::string dir;
  HeadlessPlatform platform;
  Engine engine;
};

LookupGame& game() {
  // A function-local static is built on the first call, which each benchmark makes before its
  // timed loop, so the setup stays out of the figures.
  static LookupGame g;
  return g;
}

void BM_Lookup_HitInFirstSource(benchmark::State& state) {
  Engine& engine = game().engine;
  for (auto _ : state) benchmark::DoNotOptimize(vostel::source_exists(engine, "u5000.png"));
}
BENCHMARK(BM_Lookup_HitInFirstSource);

void BM_Lookup_HitInLastSourceArchive(benchmark::State& state) {
  Engine& engine = game().engine;
  // The name exists only in the archive, so the lookup ends there.
  for (auto _ : state) benchmark::DoNotOptimize(vostel::source_exists(engine, "v77777.ogg"));
}
BENCHMARK(BM_Lookup_HitInLastSourceArchive);

void BM_Lookup_Miss(benchmark::State& state) {
  Engine& engine = game().engine;
  // The name is in no source, so the lookup can stop at none of them.
  for (auto _ : state) benchmark::DoNotOptimize(vostel::source_exists(engine, "nowhere.png"));
}
BENCHMARK(BM_Lookup_Miss);

void BM_Open_HitInLastSourceArchive(benchmark::State& state) {
  Engine& engine = game().engine;
  for (auto _ : state) benchmark::DoNotOptimize(vostel::source_open(engine, "v77777.ogg", "rb"));
}
BENCHMARK(BM_Open_HitInLastSourceArchive);

void BM_IndexFolderOf40000Files(benchmark::State& state) {
  const std::string dir = make_temp_dir();
  fill_folder(dir + "/data", "f", 40000, 2000);
  HeadlessPlatform platform;
  for (auto _ : state) {
    // A new engine each iteration, so every pass indexes the folder anew; the platform is shared.
    Engine engine(platform, dir);
    benchmark::DoNotOptimize(vostel::source_register(engine, "data", false));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 40000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IndexFolderOf40000Files)->Unit(benchmark::kMillisecond);

}  // namespace
