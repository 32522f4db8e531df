/*
 * Runs a virtual audio device in which every public call takes the one lock and first plays the
 * rings up to the clock's current time, then does its own work. Playing mixes at most 4096 frames
 * at a time into a zeroed 32-bit buffer, clamps it to 16-bit interleaved stereo (or writes silence
 * when muted), and passes the result to the in-memory capture and to the WAV sink when either is
 * enabled. WavFileSink buffers samples and writes them little-endian once a second's worth has
 * gathered or on flush. After each write it rewrites the 44-byte header with the running data
 * size, so the file stays readable between flushes.
 */
#include "platform/virtual_audio.h"

#include <algorithm>
#include <cstring>

namespace vostel {
namespace {

// Little-endian, low byte first: 0x01020304 is stored as 04 03 02 01.
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// RIFF header of 16-bit stereo 44100 Hz PCM with `data_bytes` of samples.
void wav_header(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus the
  // samples, so an empty file says 36.
  put_u32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  // Format code 1 is uncompressed PCM, and the fmt chunk declared just above is 16 bytes long.
  put_u16(h + 20, 1);
  put_u16(h + 22, 2);
  put_u32(h + 24, kAudioOutputRate);
  // Byte rate is 44100 frames times 4 bytes per frame (2 channels × 2 bytes), and block align
  // below is that same 4 bytes.
  put_u32(h + 28, kAudioOutputRate * 4);
  put_u16(h + 32, 4);
  put_u16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, data_bytes);
}

// Output mixed at a time, in frames.
constexpr uint64_t kMixChunk = 4096;
// Output kept before it goes to the file: one second.
constexpr size_t kWavFlushSamples = kAudioOutputRate * 2;
// A RIFF file cannot say more.
constexpr uint64_t kWavMaxData = 0xFFFFFFFFull - 36;

}  // namespace

// If fopen fails, file_ stays null and every other member returns at once. Otherwise a header with
// size 0 is written right away, so the file is valid even if nothing is ever appended.
WavFileSink::WavFileSink(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return;
  uint8_t header[44];
  wav_header(header, 0);
  std::fwrite(header, 1, sizeof header, file_);
  std::fflush(file_);
}

WavFileSink::~WavFileSink() {
  if (!file_) return;
  flush();
  std::fclose(file_);
}

void WavFileSink::append(const int16_t* samples, size_t count) {
  if (!file_) return;
  pending_.insert(pending_.end(), samples, samples + count);
  // kWavFlushSamples is rate × 2 samples, which is one second of stereo; smaller appends only
  // accumulate until then.
  if (pending_.size() >= kWavFlushSamples) flush();
}

void WavFileSink::flush() {
  if (!file_) return;
  // Room is counted in samples (2 bytes each) up to the RIFF limit. Pending samples beyond it are
  // not written, but they are still cleared below.
  const uint64_t room = (kWavMaxData - data_bytes_) / 2;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(pending_.size(), room));
  for (size_t i = 0; i < n; ++i) {
    // The cast to uint16_t keeps the two's-complement bits, so -1 is written as FF FF.
    const uint16_t v = static_cast<uint16_t>(pending_[i]);
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, file_);
  }
  data_bytes_ += n * 2;
  pending_.clear();
  uint8_t header[44];
  wav_header(header, static_cast<uint32_t>(data_bytes_));
  // Seeks back to rewrite the header with the new size, then returns to the end so the next flush
  // appends after the data.
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

VirtualAudioDevice::VirtualAudioDevice(std::function<uint32_t()> clock, VirtualAudioOptions options)
    : clock_(std::move(clock)), options_(std::move(options)) {
  // Starting from the clock's current reading means time before construction is never played.
  last_ms_ = clock_();
  if (!options_.wav_path.empty()) wav_ = std::make_unique<WavFileSink>(options_.wav_path);
}

// Plays up to now and flushes the sink. Destroying wav_ afterwards flushes it once more.
VirtualAudioDevice::~VirtualAudioDevice() { flush(); }

void VirtualAudioDevice::advance() {
  std::lock_guard guard(lock_);
  advance_locked();
}

void VirtualAudioDevice::advance_locked() {
  const uint32_t now = clock_();
  // The unsigned 32-bit subtraction survives clock wraparound: last 0xFFFFFFF0 and now 0x10 give
  // 0x20, which is 32 ms.
  elapsed_ms_ += static_cast<uint32_t>(now - last_ms_);
  last_ms_ = now;
  // The frames due are derived from the total elapsed time, not per call, so rounding never
  // accumulates: ten 1 ms calls reach 441 frames, exactly as one 10 ms call does.
  const uint64_t due = elapsed_ms_ * kAudioOutputRate / 1000;
  while (mixed_frames_ < due) {
    const size_t frames = static_cast<size_t>(std::min(kMixChunk, due - mixed_frames_));
    // Reset to frames × 2 zeros (interleaved stereo) before the rings mix into it.
    mix_.assign(frames * 2, 0);
    rings_.mix_into(mix_);
    out_.resize(frames * 2);
    if (options_.mute) {
      std::fill(out_.begin(), out_.end(), int16_t{0});
    } else {
      audio_clamp(mix_, out_);
    }
    if (options_.capture) captured_.insert(captured_.end(), out_.begin(), out_.end());
    if (wav_) wav_->append(out_.data(), out_.size());
    mixed_frames_ += frames;
  }
}

void VirtualAudioDevice::release_all() {
  std::lock_guard guard(lock_);
  advance_locked();
  // Advancing first lets everything that played until now reach the output before the rings
  // disappear.
  rings_.rings().clear();
}

void VirtualAudioDevice::flush() {
  std::lock_guard guard(lock_);
  advance_locked();
  if (wav_) wav_->flush();
}

std::vector<int16_t> VirtualAudioDevice::captured() {
  std::lock_guard guard(lock_);
  advance_locked();
  return captured_;
}

std::vector<uint8_t> VirtualAudioDevice::written(uint32_t buffer) {
  std::lock_guard guard(lock_);
  // operator[] on an unknown buffer inserts an empty log and returns it.
  return written_[buffer];
}

std::vector<int32_t> VirtualAudioDevice::volumes(uint32_t buffer) {
  std::lock_guard guard(lock_);
  return volumes_[buffer];
}

std::vector<uint32_t> VirtualAudioDevice::buffers_made() {
  std::lock_guard guard(lock_);
  return made_;
}

uint32_t VirtualAudioDevice::buffer_create(const AudioFormat& format, uint32_t bytes) {
  std::lock_guard guard(lock_);
  // Every ring change first plays up to the present, so the change takes effect from now rather
  // than reaching back over time that has not been mixed yet. An id of 0 is not recorded.
  advance_locked();
  const uint32_t id = rings_.create(format, bytes);
  if (id != 0 && options_.record) made_.push_back(id);
  return id;
}

void VirtualAudioDevice::buffer_release(uint32_t buffer) {
  std::lock_guard guard(lock_);
  advance_locked();
  rings_.release(buffer);
}

bool VirtualAudioDevice::buffer_write(uint32_t buffer, uint32_t offset,
                                      std::span<const uint8_t> data) {
  std::lock_guard guard(lock_);
  advance_locked();
  // A rejected write leaves no trace in the log.
  if (!rings_.write(buffer, offset, data)) return false;
  if (options_.record) {
    auto& log = written_[buffer];
    log.insert(log.end(), data.begin(), data.end());
  }
  return true;
}

void VirtualAudioDevice::buffer_play(uint32_t buffer, bool looping) {
  std::lock_guard guard(lock_);
  advance_locked();
  rings_.play(buffer, looping);
}

void VirtualAudioDevice::buffer_stop(uint32_t buffer) {
  std::lock_guard guard(lock_);
  advance_locked();
  rings_.stop(buffer);
}

std::optional<uint32_t> VirtualAudioDevice::buffer_position(uint32_t buffer) {
  std::lock_guard guard(lock_);
  advance_locked();
  return rings_.position(buffer);
}

void VirtualAudioDevice::buffer_set_volume(uint32_t buffer, int32_t attenuation) {
  std::lock_guard guard(lock_);
  advance_locked();
  // Only attenuations the rings accept are recorded.
  if (rings_.set_volume(buffer, attenuation) && options_.record) {
    volumes_[buffer].push_back(attenuation);
  }
}

}  // namespace vostel
