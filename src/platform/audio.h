// The audio device as the engine's streams see it: ring buffers that play round and round from a
// cursor, each with its own format and attenuation, mixed by the back end into one 44100 Hz
// 16-bit stereo output. The streams keep the rings filled ahead of the cursor; the device never
// looks at how far they are filled, so a ring that is not refilled plays its old bytes again.
//
// Also the worker thread the sound streaming runs on: the back end decides what a thread is (a
// real one, or, under a virtual clock, work done while the clock moves) so that the engine
// itself never sleeps or reads a clock but through the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vostel {

// PCM as the streams write it into a ring.
struct AudioFormat {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;

  uint32_t frame_bytes() const { return static_cast<uint32_t>(channels) * (bits / 8u); }
};

// The attenuation that silences a ring; 0 is full volume.
inline constexpr int32_t kAudioSilent = -10000;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A stopped ring of `bytes` zero bytes in `format`; 0 when the format is not one the device
  // plays (1 or 2 channels of 8 or 16 bits, 1000 to 192000 Hz) or the ring cannot be made.
  virtual uint32_t buffer_create(const AudioFormat& format, uint32_t bytes) = 0;
  virtual void buffer_release(uint32_t buffer) = 0;
  // Copies `data` into the ring from `offset` on, going on at the ring's start when it reaches
  // the end. False (nothing written) for an unknown ring or data longer than the ring.
  virtual bool buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data) = 0;
  // Plays from byte 0; a ring that does not loop stops at its end.
  virtual void buffer_play(uint32_t buffer, bool looping) = 0;
  virtual void buffer_stop(uint32_t buffer) = 0;
  // The byte of the ring that plays now; nullopt for an unknown ring.
  virtual std::optional<uint32_t> buffer_position(uint32_t buffer) = 0;
  // Hundredths of a decibel, kAudioSilent (nothing heard) to 0 (full), applied while mixing.
  virtual void buffer_set_volume(uint32_t buffer, int32_t attenuation) = 0;
};

// A thread that runs `work` every `period_ms` milliseconds until the handle is destroyed (the
// destructor waits for a running `work` to end).
class WorkerThread {
 public:
  virtual ~WorkerThread() = default;
};

// The gain an attenuation stands for: 10^(attenuation / 2000), exactly 0 at kAudioSilent or below.
float audio_gain(int32_t attenuation);

}  // namespace vostel
