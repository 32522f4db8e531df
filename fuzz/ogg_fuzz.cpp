// The Ogg path: headers, pages, packets and synthesis on any bytes, read from a file as the
// streams read it, once and looping.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sound/ogg_source.h"

namespace {

// A host that gives every name the one fuzz file, with a fixed clock, no audio device and no
// worker thread, and that drops sleeps and warnings, so the source does all its work inside read()
// on the written bytes.
class FileHost : public vostel::SoundHost {
 public:
  explicit FileHost(std::string path, int64_t size) : path_(std::move(path)), size_(size) {}
  uint32_t now_ms() override { return 100000; }
  void sleep_ms(uint32_t) override {}
  vostel::AudioDevice* audio_open() override { return nullptr; }
  void audio_close() override {}
  std::unique_ptr<vostel::WorkerThread> worker_start(uint32_t, std::function<void()>) override {
    return nullptr;
  }
  std::optional<vostel::SoundFile> locate(std::string_view) override {
    return vostel::SoundFile{path_, 0, size_};
  }
  bool exists(std::string_view) override { return true; }
  void warning(std::string_view) override {}

 private:
  std::string path_;
  int64_t size_;
};

std::string temp_path() { return "/tmp/vostel_ogg_fuzz_" + std::to_string(::getpid()) + ".ogg"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once per process from the process id; every input overwrites the same file.
  static const std::string path = temp_path();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  FileHost host(path, static_cast<int64_t>(size));
  // Two passes over the same file: once plain, once looping with the file named again as the loop
  // target.
  for (const bool loop : {false, true}) {
    auto source = vostel::OggSource::create(host, "f.ogg", loop ? "f.ogg" : "", loop);
    if (!source) return 0;
    // At most eight reads per pass; the plain pass stops once the source has ended, and both stop
    // once gave_up() is true.
    for (int i = 0; i < 8 && !(source->ended() && !loop) && !source->gave_up(); ++i) {
      source->read(44100);
    }
  }
  return 0;
}
