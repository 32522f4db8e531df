// The audio device on SDL: one output of 44100 Hz 16-bit stereo whose callback plays every ring
// round and round from its cursor (whatever the streams have written there), each ring
// resampled through an SDL_AudioStream of its own and scaled by its gain as it is mixed.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio_rings.h"

struct _SDL_AudioStream;

namespace vostel {

class SdlAudioDevice : public AudioDevice {
 public:
  // nullptr when SDL has no audio output to open.
  static std::unique_ptr<SdlAudioDevice> open();
  ~SdlAudioDevice() override;

  uint32_t buffer_create(const AudioFormat& format, uint32_t bytes) override;
  void buffer_release(uint32_t buffer) override;
  bool buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data) override;
  void buffer_play(uint32_t buffer, bool looping) override;
  void buffer_stop(uint32_t buffer) override;
  std::optional<uint32_t> buffer_position(uint32_t buffer) override;
  void buffer_set_volume(uint32_t buffer, int32_t attenuation) override;

 private:
  struct StreamDeleter {
    void operator()(_SDL_AudioStream* s) const;
  };
  explicit SdlAudioDevice(uint32_t device) : device_(device) {}
  static void callback(void* self, uint8_t* out, int bytes);
  void mix(int16_t* out, size_t frames);
  // Feeds a ring's converter until it holds `bytes` of output; false when the ring ran out.
  bool feed(uint32_t id, AudioRing& ring, int bytes);

  uint32_t device_;
  AudioRings rings_;
  std::unordered_map<uint32_t, std::unique_ptr<_SDL_AudioStream, StreamDeleter>> converters_;
  std::vector<int32_t> mix_;
  std::vector<int16_t> piece_;
};

}  // namespace vostel
