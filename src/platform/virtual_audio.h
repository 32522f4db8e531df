// An audio device without hardware: its rings play as a clock says time passes, mixed into
// memory (for tests to read back), into a WAV file (16-bit stereo 44100 Hz, its header valid
// after every flush), or nowhere. The headless back end runs it on its virtual or real clock; the
// SDL back end uses it for --mute, so that every sound keeps its timing without being heard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio_rings.h"

namespace vostel {

struct VirtualAudioOptions {
  bool mute = false;     // the output is silence; the rings still play
  std::string wav_path;  // write the output here (empty: nowhere)
  bool capture = false;  // keep the output in memory
  bool record = false;   // keep every ring's writes and attenuations
};

// The output as a WAV file, appended as it is mixed.
class WavFileSink {
 public:
  explicit WavFileSink(const std::string& path);
  WavFileSink(const WavFileSink&) = delete;
  WavFileSink& operator=(const WavFileSink&) = delete;
  ~WavFileSink();
  bool ok() const { return file_ != nullptr; }
  void append(const int16_t* samples, size_t count);
  // Writes what is pending and sets the header's sizes.
  void flush();

 private:
  std::FILE* file_ = nullptr;
  std::vector<int16_t> pending_;
  uint64_t data_bytes_ = 0;
};

class VirtualAudioDevice : public AudioDevice {
 public:
  VirtualAudioDevice(std::function<uint32_t()> clock, VirtualAudioOptions options);
  ~VirtualAudioDevice() override;

  // Plays the rings up to the clock's time.
  void advance();
  // Releases every ring (the device is closed; time goes on).
  void release_all();
  void flush();

  // For tests: the output so far (interleaved stereo), every byte written to a ring in the
  // order written, every attenuation set on it.
  std::vector<int16_t> captured();
  std::vector<uint8_t> written(uint32_t buffer);
  std::vector<int32_t> volumes(uint32_t buffer);
  // The rings made so far, oldest first.
  std::vector<uint32_t> buffers_made();

  uint32_t buffer_create(const AudioFormat& format, uint32_t bytes) override;
  void buffer_release(uint32_t buffer) override;
  bool buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data) override;
  void buffer_play(uint32_t buffer, bool looping) override;
  void buffer_stop(uint32_t buffer) override;
  std::optional<uint32_t> buffer_position(uint32_t buffer) override;
  void buffer_set_volume(uint32_t buffer, int32_t attenuation) override;

 private:
  void advance_locked();

  std::mutex lock_;
  std::function<uint32_t()> clock_;
  VirtualAudioOptions options_;
  AudioRings rings_;
  uint32_t last_ms_ = 0;
  uint64_t elapsed_ms_ = 0;
  uint64_t mixed_frames_ = 0;
  std::vector<int32_t> mix_;
  std::vector<int16_t> out_;
  std::vector<int16_t> captured_;
  std::unique_ptr<WavFileSink> wav_;
  std::unordered_map<uint32_t, std::vector<uint8_t>> written_;
  std::unordered_map<uint32_t, std::vector<int32_t>> volumes_;
  std::vector<uint32_t> made_;
};

}  // namespace vostel
