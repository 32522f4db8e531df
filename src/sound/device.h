// The sound device as the streams use it: opened once (a warning the first time it cannot be),
// rings created, played, stopped, released and given an attenuation, every call under the
// device lock. The platform's device mixes the rings.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>

#include "sound/sound_host.h"
#include "sound/wave_format.h"

namespace vostel {

// Hundredths of a decibel for a volume on the scale 0..maximum: 0 when maximum <= 0, -10000 when
// volume <= 0, else 2000 x log10(volume / maximum) truncated and kept within -10000..0.
int32_t volume_to_attenuation(int32_t volume, int32_t maximum);

class SoundDevice {
 public:
  explicit SoundDevice(SoundHost& host) : host_(host) {}

  // 0 when the device is usable. The first failure shows the warning; later calls fail at once.
  int open();
  // Releases every ring and the device; the next open opens it afresh.
  void close();
  bool is_open();

  // A ring of `size` bytes in `format`, filled with `fill`, linked into the device's list; 0 when
  // it cannot be made.
  uint32_t buffer_create(const WaveFormat& format, uint32_t size, uint8_t fill);
  void buffer_play(uint32_t buffer, bool looping);
  void buffer_stop(uint32_t buffer);
  void buffer_release(uint32_t buffer);
  bool buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data);
  std::optional<uint32_t> buffer_position(uint32_t buffer);
  // Setting the value last set changes it by one hundredth first, so that the device always
  // sees a change.
  void buffer_set_volume(uint32_t buffer, int32_t attenuation);

 private:
  SoundHost& host_;
  std::mutex lock_;
  AudioDevice* device_ = nullptr;
  bool open_ = false;
  bool failed_before_ = false;
  // Every ring made, with the attenuation last set on it.
  std::unordered_map<uint32_t, int32_t> buffers_;
};

}  // namespace vostel
