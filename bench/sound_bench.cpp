// Sound: Ogg Vorbis decoding into rings beside oggdec decoding the same file, the sound thread at
// work with four Ogg streams on the real clock (its share of a core), and the longest time the
// main thread waited for the stream list meanwhile. Read beside the memory-copy yardstick of the
// same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/virtual_audio.h"
#include "sound/ogg_source.h"
#include "sound/streams.h"

namespace {

using vostel::HeadlessPlatform;

// Ten seconds of 44100 Hz stereo music-like sound as Ogg Vorbis, made once.
struct OggFile {
  OggFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-sound-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    const std::string wav = dir + "/src.wav";
    const std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav +
                             " synth 10 sine 220 sine 331 pluck 440 vol 0.7 && oggenc -Q -o " +
                             dir + "/m.ogg " + wav;
    if (std::system(make.c_str()) != 0) std::abort();
    size = static_cast<int64_t>(std::filesystem::file_size(dir + "/m.ogg"));
  }
  ~OggFile() { std::filesystem::remove_all(dir); }
  std::string path() const { return dir + "/m.ogg"; }
  std::string dir;
  int64_t size = 0;
};

OggFile& ogg_file() {
  static OggFile file;
  return file;
}

class BenchHost : public vostel::SoundHost {
 public:
  explicit BenchHost(HeadlessPlatform& p) : p_(p) {}
  uint32_t now_ms() override { return p_.now_ms(); }
  void sleep_ms(uint32_t ms) override { p_.sleep_ms(ms); }
  vostel::AudioDevice* audio_open() override { return p_.audio_open(); }
  void audio_close() override { p_.audio_close(); }
  std::unique_ptr<vostel::WorkerThread> worker_start(uint32_t period,
                                                     std::function<void()> work) override {
    return p_.worker_start(period, std::move(work));
  }
  std::optional<vostel::SoundFile> locate(std::string_view) override {
    return vostel::SoundFile{ogg_file().path(), 0, ogg_file().size};
  }
  bool exists(std::string_view) override { return true; }
  void warning(std::string_view) override {}

 private:
  HeadlessPlatform& p_;
};

// The whole file decoded unit by unit and written round a ring, as the sound thread does.
void BM_Sound_OggDecodeRingFill(benchmark::State& state) {
  HeadlessPlatform platform;
  BenchHost host(platform);
  vostel::AudioDevice* device = platform.audio_open();
  int64_t bytes = 0;
  for (auto _ : state) {
    vostel::SoundStream s;
    s.file_name = "m.ogg";
    if (vostel::ogg_source_open(s, host) != 0) std::abort();
    const uint32_t ring = device->buffer_create(s.output_format->audio(), vostel::kRingSize);
    uint32_t offset = 0;
    while (s.stop_time == vostel::kTimeNone) {
      const auto data = vostel::ogg_source_read(s, 1);
      device->buffer_write(ring, offset, *data);
      offset = static_cast<uint32_t>((offset + data->size()) % vostel::kRingSize);
      bytes += static_cast<int64_t>(data->size());
    }
    device->buffer_release(ring);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Sound_OggDecodeRingFill)->Unit(benchmark::kMillisecond);

// oggdec on the same file, writing raw 16-bit samples nowhere.
void BM_Sound_Oggdec(benchmark::State& state) {
  const std::string command = "oggdec -Q -R -o /dev/null " + ogg_file().path();
  int64_t bytes = 0;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) std::abort();
    bytes += 10 * 176400;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Sound_Oggdec)->Unit(benchmark::kMillisecond);

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Four looping Ogg streams on the real clock, the sound thread and the mixing on it doing all the
// work while the main thread sleeps: the process's CPU time as a share of one core.
void BM_Sound_ThreadWithFourOggStreams(benchmark::State& state) {
  vostel::HeadlessOptions options;
  options.virtual_clock = false;
  HeadlessPlatform platform(options);
  BenchHost host(platform);
  double share = 0;
  for (auto _ : state) {
    vostel::SoundSystem sound(host);
    vostel::stream_stop_all(sound);
    for (int i = 0; i < 4; ++i) vostel::stream_start(sound, "m.ogg", "", 800, true);
    // Past the first ticks, which fill every ring with four units at once.
    platform.sleep_ms(500);
    const double cpu_start = cpu_seconds();
    platform.sleep_ms(4000);
    share = (cpu_seconds() - cpu_start) / 4.0;
    vostel::stream_stop_all(sound);
  }
  state.counters["core_share_pct"] = share * 100;
}
BENCHMARK(BM_Sound_ThreadWithFourOggStreams)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same four streams from their start, the main thread asking a status every millisecond:
// the longest a call waited for the stream list (the sound thread holds it while it decodes).
void BM_Sound_LongestStreamListWait(benchmark::State& state) {
  vostel::HeadlessOptions options;
  options.virtual_clock = false;
  HeadlessPlatform platform(options);
  BenchHost host(platform);
  double longest_us = 0;
  double steady_us = 0;
  for (auto _ : state) {
    vostel::SoundSystem sound(host);
    vostel::stream_stop_all(sound);
    uint32_t ids[4];
    for (uint32_t& id : ids) id = vostel::stream_start(sound, "m.ogg", "", 800, true);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      const auto before = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(vostel::stream_status(sound, ids[0]));
      const std::chrono::duration<double, std::micro> waited =
          std::chrono::steady_clock::now() - before;
      longest_us = std::max(longest_us, waited.count());
      // After the first ticks' priming, the waits behind one-unit refills.
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
        steady_us = std::max(steady_us, waited.count());
      }
      platform.sleep_ms(1);
    }
    vostel::stream_stop_all(sound);
  }
  state.counters["longest_wait_us"] = longest_us;
  state.counters["longest_after_priming_us"] = steady_us;
}
BENCHMARK(BM_Sound_LongestStreamListWait)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
