/*
 * Wraps the platform's audio device behind one mutex so that every call, from any thread, sees a
 * consistent open state and ring list. Opening is tried at most once until it succeeds: after a
 * failure, `failed_before_` stays set and later opens return -1 at once, since `close` does not
 * clear it. Each ring is tracked in `buffers_` by the handle the device gave it, together with its
 * last attenuation. Every per-ring call first checks `open_` and that the handle is in the map, so
 * unknown or released handles never reach the device.
 */
#include "sound/device.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/encoding.h"

namespace vostel {

// Worked example: volume 500 of maximum 1000 gives 2000 x log10(0.5) = -602.06, truncated toward
// zero to -602. Volume 1 of 1000 gives -6000. A volume above the maximum gives a positive value,
// which is clamped to 0.
int32_t volume_to_attenuation(int32_t volume, int32_t maximum) {
  if (maximum <= 0) return 0;
  if (volume <= 0) return kAudioSilent;
  const double a = 20.0 * 100.0 * std::log10(static_cast<double>(volume) / maximum);
  if (a <= kAudioSilent) return kAudioSilent;
  if (a >= 0) return 0;
  return static_cast<int32_t>(a);
}

int SoundDevice::open() {
  {
    std::lock_guard guard(lock_);
    // The success paths return while still holding the lock. Only a failure leaves the inner
    // scope, so the warning box is shown without holding `lock_`.
    if (open_) return 0;
    // If a second caller arrives after a failure, it returns -1 here with no box, so the warning
    // appears only once.
    if (failed_before_) return -1;
    device_ = host_.audio_open();
    open_ = device_ != nullptr;
    failed_before_ = !open_;
    if (open_) return 0;
  }
  // Shown outside the lock: the box waits for the player.
  host_.warning(sjis("DirectSoundのイニシャライズに失敗しました"));
  return -1;
}

void SoundDevice::close() {
  std::lock_guard guard(lock_);
  if (!open_) return;
  // Each ring is released through the device before `audio_close`, so no tracked handle outlives
  // the device it came from.
  for (const auto& [buffer, attenuation] : buffers_) device_->buffer_release(buffer);
  buffers_.clear();
  host_.audio_close();
  device_ = nullptr;
  open_ = false;
}

bool SoundDevice::is_open() {
  std::lock_guard guard(lock_);
  return open_;
}

uint32_t SoundDevice::buffer_create(const WaveFormat& format, uint32_t size, uint8_t fill) {
  std::lock_guard guard(lock_);
  if (!open_) return 0;
  const uint32_t buffer = device_->buffer_create(format.audio(), size);
  if (buffer == 0) return 0;
  // The whole ring is pre-filled with `fill`, so anything played before the first real write is
  // that byte. If the fill write fails, the new ring is released at once and no untracked handle
  // is left.
  const std::vector<uint8_t> bytes(size, fill);
  if (!device_->buffer_write(buffer, 0, bytes)) {
    device_->buffer_release(buffer);
    return 0;
  }
  // A new ring is recorded with attenuation 0. `buffer_set_volume` later compares against this
  // value.
  buffers_[buffer] = 0;
  return buffer;
}

void SoundDevice::buffer_play(uint32_t buffer, bool looping) {
  std::lock_guard guard(lock_);
  if (open_ && buffers_.contains(buffer)) device_->buffer_play(buffer, looping);
}

void SoundDevice::buffer_stop(uint32_t buffer) {
  std::lock_guard guard(lock_);
  if (open_ && buffers_.contains(buffer)) device_->buffer_stop(buffer);
}

void SoundDevice::buffer_release(uint32_t buffer) {
  std::lock_guard guard(lock_);
  // The handle is erased before the device is called. An unknown handle makes `erase` return 0, so
  // the release is never forwarded for it.
  if (!open_ || buffers_.erase(buffer) == 0) return;
  device_->buffer_release(buffer);
}

bool SoundDevice::buffer_write(uint32_t buffer, uint32_t offset, std::span<const uint8_t> data) {
  std::lock_guard guard(lock_);
  // Short-circuit order matters: the device is reached only when it is open and the ring is
  // tracked.
  return open_ && buffers_.contains(buffer) && device_->buffer_write(buffer, offset, data);
}

std::optional<uint32_t> SoundDevice::buffer_position(uint32_t buffer) {
  std::lock_guard guard(lock_);
  if (!open_ || !buffers_.contains(buffer)) return std::nullopt;
  return device_->buffer_position(buffer);
}

void SoundDevice::buffer_set_volume(uint32_t buffer, int32_t attenuation) {
  std::lock_guard guard(lock_);
  const auto it = buffers_.find(buffer);
  if (!open_ || it == buffers_.end()) return;
  int32_t value = attenuation;
  // Worked example: if the last value was -500 and -500 is asked again, -501 is sent and stored. A
  // third call with -500 then differs and is sent as is, so repeats alternate. When the last value
  // is `kAudioSilent`, `max` leaves it unchanged, so `kAudioSilent + 1` is sent instead.
  if (value == it->second) {
    value = std::max(it->second - 1, kAudioSilent);
    if (value == it->second) value = it->second + 1;
  }
  device_->buffer_set_volume(buffer, value);
  // The adjusted value is stored, not the one asked for, so the next comparison is against what
  // the device actually received.
  it->second = value;
}

}  // namespace vostel
