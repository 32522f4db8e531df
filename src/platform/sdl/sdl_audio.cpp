/*
 * Plays the engine's sound buffers through one SDL output device. Each buffer is a ring kept in
 * rings_, paired by id with an SDL_AudioStream in converters_ that converts the ring's format to
 * the device's. The device callback runs on SDL's audio thread and calls mix, which feeds each
 * playing ring's converter from the ring cursor, pulls one block back, scales it by the ring's
 * gain and sums it into 32-bit accumulators. Every public buffer_ method holds the device lock, so
 * rings_ and converters_ change only between callbacks.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace vostel {
namespace {

// Ring frames handed to a converter at a time.
constexpr uint32_t kFeedFrames = 512;

// Holds the SDL device lock for its scope, so the callback cannot run in the meantime.
class DeviceLock {
 public:
  explicit DeviceLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  uint32_t device_;
};

}  // namespace

void SdlAudioDevice::StreamDeleter::operator()(_SDL_AudioStream* s) const {
  SDL_FreeAudioStream(s);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kAudioOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::callback;
  // The object must exist before the device opens because userdata points at it. It starts with id
  // 0, so if opening fails the destructor returns early and the subsystem is released here
  // instead.
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(0));
  want.userdata = device.get();
  SDL_AudioSpec have{};
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device starts paused; unpausing starts the callbacks.
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ == 0) return;
  // Closing the device first stops the callback before the converters it reads are freed.
  SDL_CloseAudioDevice(device_);
  converters_.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, uint8_t* out, int bytes) {
  // One stereo 16-bit frame is 4 bytes, so 4096 bytes is 1024 frames.
  static_cast<SdlAudioDevice*>(self)->mix(reinterpret_cast<int16_t*>(out),
                                          static_cast<size_t>(bytes) / 4);
}

bool SdlAudioDevice::feed(uint32_t id, AudioRing& ring, int bytes) {
  SDL_AudioStream* conv = converters_[id].get();
  // An id with no converter counts as a ring that ran out.
  if (!conv) return false;
  const uint32_t frame = ring.format.frame_bytes();
  while (SDL_AudioStreamAvailable(conv) < bytes) {
    const uint32_t left = static_cast<uint32_t>(ring.bytes.size()) - ring.cursor;
    // Each put takes at most kFeedFrames frames, stopping at the ring's end; with 4-byte frames
    // that is 2048 bytes.
    const uint32_t take = std::min(left, kFeedFrames * frame);
    if (SDL_AudioStreamPut(conv, ring.bytes.data() + ring.cursor, static_cast<int>(take)) != 0) {
      return false;
    }
    ring.cursor += take;
    if (ring.cursor >= ring.bytes.size()) {
      ring.cursor = 0;
      if (!ring.looping) {
        // Flushing pushes the converter's buffered tail out, so a ring that does not loop still
        // ends with its last samples.
        SDL_AudioStreamFlush(conv);
        return false;
      }
    }
  }
  return true;
}

void SdlAudioDevice::mix(int16_t* out, size_t frames) {
  mix_.assign(frames * 2, 0);
  piece_.resize(frames * 2);
  // Both the request and the amount read back are in bytes, four per output frame.
  const int want = static_cast<int>(frames * 4);
  for (auto& [id, ring] : rings_.rings()) {
    if (!ring.playing) continue;
    const bool more = feed(id, ring, want);
    const int got = SDL_AudioStreamGet(converters_[id].get(), piece_.data(), want);
    // A ring stops only when feed reported its end and the converter could not fill the whole
    // block, so the flushed tail still plays this round.
    if (!more && got < want) ring.playing = false;
    if (got <= 0) continue;
    const float gain = audio_gain(ring.attenuation);
    // A silent ring is skipped only after it has been fed and read, so its position keeps moving.
    if (gain == 0.0f) continue;
    const size_t samples = static_cast<size_t>(got) / 2;
    for (size_t i = 0; i < samples; ++i) {
      mix_[i] += static_cast<int32_t>(std::lround(piece_[i] * gain));
    }
  }
  audio_clamp(mix_, std::span<int16_t>(out, frames * 2));
}

uint32_t SdlAudioDevice::buffer_create(const AudioFormat& format, uint32_t bytes) {
  SDL_AudioStream* conv = nullptr;
  if (audio_format_playable(format)) {
    conv = SDL_NewAudioStream(format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                              static_cast<Uint8>(format.channels), static_cast<int>(format.rate),
                              AUDIO_S16SYS, 2, static_cast<int>(kAudioOutputRate));
  }
  // The converter is built before the lock is taken; an unplayable format returns 0 and rings_
  // stays untouched.
  if (!conv) return 0;
  const DeviceLock lock(device_);
  const uint32_t id = rings_.create(format, bytes);
  if (id == 0) {
    SDL_FreeAudioStream(conv);
    return 0;
  }
  converters_[id].reset(conv);
  return id;
}

void SdlAudioDevice::buffer_release(uint32_t buffer) {
  const DeviceLock lock(device_);
  rings_.release(buffer);
  converters_.erase(buffer);
}

bool SdlAudioDevice::buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data) {
  const DeviceLock lock(device_);
  return rings_.write(buffer, offset, data);
}

void SdlAudioDevice::buffer_play(uint32_t buffer, bool looping) {
  const DeviceLock lock(device_);
  rings_.play(buffer, looping);
  const auto it = converters_.find(buffer);
  // Clearing drops output converted during an earlier play, so playback begins at the ring's new
  // position.
  if (it != converters_.end()) SDL_AudioStreamClear(it->second.get());
}

void SdlAudioDevice::buffer_stop(uint32_t buffer) {
  const DeviceLock lock(device_);
  rings_.stop(buffer);
}

std::optional<uint32_t> SdlAudioDevice::buffer_position(uint32_t buffer) {
  const DeviceLock lock(device_);
  return rings_.position(buffer);
}

void SdlAudioDevice::buffer_set_volume(uint32_t buffer, int32_t attenuation) {
  const DeviceLock lock(device_);
  rings_.set_volume(buffer, attenuation);
}

}  // namespace vostel
