// The rings of an audio device and the mixing both back ends share: each ring plays from its
// cursor round and round (or to its end), its samples held at the output rate by the nearest
// earlier frame, scaled by its gain and summed into 44100 Hz 16-bit stereo with clamping. Not
// locked: the device around it is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace vostel {

inline constexpr uint32_t kAudioOutputRate = 44100;

struct AudioRing {
  AudioFormat format;
  std::vector<uint8_t> bytes;
  uint32_t cursor = 0;  // byte offset of the frame playing now, a whole frame
  uint32_t phase = 0;   // progress toward the next frame, in output frames x rate
  bool playing = false;
  bool looping = false;
  int32_t attenuation = 0;
};

bool audio_format_playable(const AudioFormat& format);

class AudioRings {
 public:
  uint32_t create(const AudioFormat& format, uint32_t bytes);
  void release(uint32_t id) { rings_.erase(id); }
  bool write(uint32_t id, uint32_t offset, std::span<const uint8_t> data);
  void play(uint32_t id, bool looping);
  void stop(uint32_t id);
  std::optional<uint32_t> position(uint32_t id) const;
  bool set_volume(uint32_t id, int32_t attenuation);
  AudioRing* find(uint32_t id);
  std::map<uint32_t, AudioRing>& rings() { return rings_; }

  // Adds `frames` output frames of every playing ring into `mix` (interleaved stereo, 32-bit
  // sums) and moves their cursors on.
  void mix_into(std::span<int32_t> mix);

 private:
  std::map<uint32_t, AudioRing> rings_;
  uint32_t next_id_ = 0;
};

// One ring's next frame as a stereo pair of 16-bit values; advances the ring. False once a ring
// that does not loop has played its last frame (it stops).
bool audio_ring_frame(AudioRing& ring, int32_t& left, int32_t& right);

// The sums clamped to 16 bits.
void audio_clamp(std::span<const int32_t> mix, std::span<int16_t> out);

}  // namespace vostel
