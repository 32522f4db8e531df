/*
 * Adapts the engine to the `SoundHost` interface that the stream system calls. The clock, sleep,
 * audio device, worker thread, file lookup through the engine's data sources, and warning boxes
 * are each forwarded to the engine. `Sound` owns that host and builds the stream system on it. The
 * free functions below reach that system through `engine.sound`, so `Sound` must be built before
 * they are called.
 */
#include "sound/engine_sound.h"

#include "common/encoding.h"
#include "platform/platform.h"
#include "resource/sources.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

class EngineSoundHost : public SoundHost {
 public:
  explicit EngineSoundHost(Engine& engine) : engine_(engine) {}
  uint32_t now_ms() override { return engine_.platform.now_ms(); }
  void sleep_ms(uint32_t ms) override { engine_.platform.sleep_ms(ms); }
  AudioDevice* audio_open() override { return engine_.platform.audio_open(); }
  void audio_close() override { engine_.platform.audio_close(); }
  std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                             std::function<void()> work) override {
    return engine_.platform.worker_start(period_ms, std::move(work));
  }
  // The sound thread asks no question: a file that went missing is reported by the main thread
  // with the stream's own message.
  std::optional<SoundFile> locate(std::string_view name) override {
    const std::unique_ptr<DataStream> stream = source_open(engine_, name, "rb");
    if (!stream) return std::nullopt;
    // Only the path, start and size are kept. The data stream closes when `stream` leaves scope,
    // and readers later reopen that path for each byte range they need.
    return SoundFile{stream->path(), stream->start(), stream->size()};
  }
  bool exists(std::string_view name) override { return source_exists(engine_, name); }
  void warning(std::string_view text) override { warning_box(engine_, text); }

 private:
  Engine& engine_;
};

}  // namespace

// `host` is declared before `streams`, so the host exists when `streams` takes `*host`.
Sound::Sound(Engine& engine) : host(std::make_unique<EngineSoundHost>(engine)), streams(*host) {}

Sound::~Sound() = default;

SoundSystem& sound_system(Engine& engine) { return engine.sound->streams; }

void sound_open(Engine& engine) { device_open(sound_system(engine)); }

void sound_stop_streams(Engine& engine) { stream_stop_all(sound_system(engine)); }

void sound_show_posted(Engine& engine) {
  // The posted texts are taken from the stream system and shown one by one on the calling thread.
  // Each error box returns before the next is shown.
  for (const std::string& text : sound_take_posted(sound_system(engine))) {
    error_box(engine, text);
  }
}

}  // namespace vostel
