// What the sound streams need from the engine around them: the clock, sleeping, the audio device
// and the worker thread (all the platform's), the data files found by name, and a warning box.
// The engine side fills it with its platform and data sources; tests fill it with a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio.h"

namespace vostel {

// Where the bytes of a data file lie: a host file (the file itself, or the archive that holds
// it as a member), the offset of its first byte and its length.
struct SoundFile {
  std::string container;
  int64_t start = 0;
  int64_t size = 0;
};

class SoundHost {
 public:
  virtual ~SoundHost() = default;
  virtual uint32_t now_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;
  virtual AudioDevice* audio_open() = 0;
  virtual void audio_close() = 0;
  virtual std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                                     std::function<void()> work) = 0;
  // `name` is a bare file name with extension (Shift-JIS). Called from the sound thread too.
  virtual std::optional<SoundFile> locate(std::string_view name) = 0;
  virtual bool exists(std::string_view name) = 0;
  // A warning box (Shift-JIS text); only ever called on the main thread.
  virtual void warning(std::string_view text) = 0;
};

}  // namespace vostel
