// The format record of a sound: the fields of a WAV file's "fmt " chunk, with the extra bytes
// that Microsoft ADPCM keeps its coefficients in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace vostel {

inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagAdpcm = 2;

struct WaveFormat {
  uint16_t tag = kWaveTagPcm;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint32_t avg_bytes = 176400;
  uint16_t block_align = 4;
  uint16_t bits = 16;
  std::vector<uint8_t> extra;

  AudioFormat audio() const { return AudioFormat{rate, channels, bits}; }
};

// 16-bit PCM with the given channels and rate.
inline WaveFormat wave_pcm16(uint16_t channels, uint32_t rate) {
  const uint16_t align = static_cast<uint16_t>(2 * channels);
  return WaveFormat{kWaveTagPcm, channels, rate, align * rate, align, 16, {}};
}

}  // namespace vostel
