/*
 * Keeps a device's rings in a map by id and does the mixing. create makes a stopped, silent ring
 * of whole frames, write copies data in with wraparound, and play restarts a ring at byte 0.
 * mix_into steps each playing ring once per output frame through audio_ring_frame and adds its
 * gain-scaled samples into 32-bit stereo sums, which audio_clamp then cuts to 16 bits. Ids count
 * up from 1, so 0 is free to mean failure.
 */
#include "platform/audio_rings.h"

#include <algorithm>
#include <cmath>

namespace vostel {

// Attenuation is in hundredths of a decibel, so dividing by 2000 gives the amplitude ratio: -2000
// gives 0.1 and -6000 gives 0.001. Values above 0 are held at full gain.
float audio_gain(int32_t attenuation) {
  if (attenuation <= kAudioSilent) return 0.0f;
  if (attenuation >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

bool audio_format_playable(const AudioFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bits == 8 || format.bits == 16) && format.rate >= 1000 && format.rate <= 192000;
}

uint32_t AudioRings::create(const AudioFormat& format, uint32_t bytes) {
  // A ring must hold at least one frame and at most 64 MiB. Example: 16-bit stereo has 4-byte
  // frames, so 1003 bytes become a 1000-byte ring. 8-bit PCM is unsigned, so its silence is 0x80
  // rather than 0.
  if (!audio_format_playable(format) || bytes < format.frame_bytes() || bytes > (64u << 20)) {
    return 0;
  }
  AudioRing ring;
  ring.format = format;
  // A ring holds whole frames only, so the cursor never splits one.
  ring.bytes.assign(bytes - bytes % format.frame_bytes(), format.bits == 8 ? 0x80 : 0);
  const uint32_t id = ++next_id_;
  rings_.emplace(id, std::move(ring));
  return id;
}

AudioRing* AudioRings::find(uint32_t id) {
  const auto it = rings_.find(id);
  return it == rings_.end() ? nullptr : &it->second;
}

bool AudioRings::write(uint32_t id, uint32_t offset, std::span<const uint8_t> data) {
  AudioRing* ring = find(id);
  // Data may be as long as the whole ring, and what passes the end goes on at byte 0. Example:
  // with a 1000-byte ring, offset 900 and 300 bytes, 100 bytes land at 900..999 and 200 at 0..199.
  if (!ring || data.size() > ring->bytes.size() || offset >= ring->bytes.size()) return false;
  const size_t first = std::min(data.size(), ring->bytes.size() - offset);
  std::copy_n(data.begin(), first, ring->bytes.begin() + offset);
  std::copy(data.begin() + static_cast<ptrdiff_t>(first), data.end(), ring->bytes.begin());
  return true;
}

void AudioRings::play(uint32_t id, bool looping) {
  if (AudioRing* ring = find(id)) {
    // Phase is cleared too, so the resampling restarts with no progress carried over from the last
    // play.
    ring->cursor = 0;
    ring->phase = 0;
    ring->playing = true;
    ring->looping = looping;
  }
}

void AudioRings::stop(uint32_t id) {
  if (AudioRing* ring = find(id)) ring->playing = false;
}

std::optional<uint32_t> AudioRings::position(uint32_t id) const {
  const auto it = rings_.find(id);
  if (it == rings_.end()) return std::nullopt;
  return it->second.cursor;
}

bool AudioRings::set_volume(uint32_t id, int32_t attenuation) {
  AudioRing* ring = find(id);
  if (!ring) return false;
  ring->attenuation = std::clamp(attenuation, kAudioSilent, 0);
  return true;
}

// Reads the frame at the cursor, widening 8-bit unsigned samples to the 16-bit range and copying
// mono to both sides. It then adds the ring's rate to phase and moves one frame on for each
// kAudioOutputRate gathered. Example: a 22050 Hz ring moves every second output frame, and a 48000
// Hz ring moves once or twice per call.
bool audio_ring_frame(AudioRing& ring, int32_t& left, int32_t& right) {
  const uint8_t* p = ring.bytes.data() + ring.cursor;
  if (ring.format.bits == 8) {
    left = (static_cast<int32_t>(p[0]) - 128) * 256;
    right = ring.format.channels == 2 ? (static_cast<int32_t>(p[1]) - 128) * 256 : left;
  } else {
    left = static_cast<int16_t>(p[0] | (p[1] << 8));
    right = ring.format.channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
  }
  ring.phase += ring.format.rate;
  while (ring.phase >= kAudioOutputRate) {
    ring.phase -= kAudioOutputRate;
    ring.cursor += ring.format.frame_bytes();
    // The frame read before stopping has already been stored in left and right, so the caller
    // still mixes it.
    if (ring.cursor >= ring.bytes.size()) {
      ring.cursor = 0;
      if (!ring.looping) {
        ring.playing = false;
        return false;
      }
    }
  }
  return true;
}

void AudioRings::mix_into(std::span<int32_t> mix) {
  for (auto& [id, ring] : rings_) {
    if (!ring.playing) continue;
    // The gain in 16.16 fixed point, rounded to the nearest sample value; full gain is exact.
    const int64_t gain = std::llround(audio_gain(ring.attenuation) * 65536.0);
    // Each pair of ints is one stereo frame, and an odd last element is left alone. The + 32768
    // rounds the result, so at full gain (65536) a sample comes back unchanged.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
      int32_t left = 0;
      int32_t right = 0;
      const bool more = audio_ring_frame(ring, left, right);
      mix[i] += static_cast<int32_t>((left * gain + 32768) >> 16);
      mix[i + 1] += static_cast<int32_t>((right * gain + 32768) >> 16);
      // A ring that ran out adds nothing to the rest of this block.
      if (!more) break;
    }
  }
}

// Only as many samples as both spans hold are written.
void audio_clamp(std::span<const int32_t> mix, std::span<int16_t> out) {
  const size_t n = std::min(mix.size(), out.size());
  for (size_t i = 0; i < n; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
  }
}

}  // namespace vostel
