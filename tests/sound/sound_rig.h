// A sound system on the headless platform's virtual device and clock, reading its files from a
// temporary folder; fixtures made with sox and oggenc, or written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "sound/sound_host.h"
#include "sound/streams.h"
#include "support/temp_dir.h"

namespace vostel::test {

// Absolute paths of the external tools that the fixtures call through tool().
inline constexpr const char* kSox = "/usr/bin/sox";
inline constexpr const char* kOggenc = "/usr/bin/oggenc";
inline constexpr const char* kOggdec = "/usr/bin/oggdec";

// Passes the clock, sleeping, the audio device and worker threads through to the headless
// platform. A name is resolved only as dir_ + "/" + name, with no case folding and no extension
// search, so tests must use exact file names.
class FolderSoundHost : public SoundHost {
 public:
  FolderSoundHost(HeadlessPlatform& platform, std::string dir)
      : platform_(platform), dir_(std::move(dir)) {}
  uint32_t now_ms() override { return platform_.now_ms(); }
  void sleep_ms(uint32_t ms) override { platform_.sleep_ms(ms); }
  AudioDevice* audio_open() override { return platform_.audio_open(); }
  void audio_close() override { platform_.audio_close(); }
  std::unique_ptr<WorkerThread> worker_start(uint32_t period_ms,
                                             std::function<void()> work) override {
    return platform_.worker_start(period_ms, std::move(work));
  }
  std::optional<SoundFile> locate(std::string_view name) override {
    const std::string path = dir_ + "/" + std::string(name);
    // Opened at the end (ate), so tellg gives the file size. A file that will not open gives
    // nullopt.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    return SoundFile{path, 0, static_cast<int64_t>(in.tellg())};
  }
  bool exists(std::string_view name) override { return locate(name).has_value(); }
  void warning(std::string_view text) override { warnings.emplace_back(text); }

  std::vector<std::string> warnings;

 private:
  HeadlessPlatform& platform_;
  std::string dir_;
};

inline HeadlessOptions rig_options(bool device = true) {
  HeadlessOptions o;
  o.audio_device = device;
  o.audio_capture = true;
  o.audio_record = true;
  return o;
}

// dir, platform, host and sound are declared in the order the constructor needs them: host uses
// dir.path() and platform, and sound uses host.
struct SoundRig {
  explicit SoundRig(bool device = true)
      : platform(rig_options(device)), host(platform, dir.path()), sound(host) {
    stream_stop_all(sound);  // starts the sound thread
  }

  std::string path(const std::string& name) const { return dir / name; }
  // Advances the platform's clock in 1 ms sleeps, `ms` of them in all.
  void run_ms(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) platform.sleep_ms(1);
  }
  VirtualAudioDevice& device() { return *platform.virtual_audio(); }
  // The ring of the n-th stream that got one.
  uint32_t ring(size_t n = 0) {
    const std::vector<uint32_t> made = device().buffers_made();
    // 0 when fewer than n + 1 rings were made.
    return n < made.size() ? made[n] : 0;
  }
  // What the stream wrote into its ring, after the silence the ring was made with.
  std::vector<uint8_t> written(size_t n = 0) {
    std::vector<uint8_t> w = device().written(ring(n));
    // The first kRingSize bytes are the ring's initial silence. A capture shorter than that leaves
    // an empty result rather than an out-of-range erase.
    w.erase(w.begin(), w.begin() + std::min<size_t>(w.size(), kRingSize));
    return w;
  }

  TempDir dir;
  HeadlessPlatform platform;
  FolderSoundHost host;
  SoundSystem sound;
};

// Runs sox (or another tool) and fails the test when it does not succeed.
inline void tool(const char* program, const std::vector<std::string>& args) {
  // A fatal assertion in a helper returns only from the helper. The calling test goes on, but it
  // is marked as failed.
  ASSERT_EQ(run_program(program, args), 0) << program;
}

inline std::vector<uint8_t> file_bytes(const std::string& path) {
  const std::string s = read_file(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The bytes of a WAV file's "data" chunk.
inline std::vector<uint8_t> data_chunk(const std::string& path) {
  const std::vector<uint8_t> b = file_bytes(path);
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint32_t size = b[pos + 4] | (b[pos + 5] << 8) | (b[pos + 6] << 16) |
                          (static_cast<uint32_t>(b[pos + 7]) << 24);
    if (std::string(b.begin() + pos, b.begin() + pos + 4) == "data") {
      const size_t end = std::min<size_t>(b.size(), pos + 8 + size);
      return std::vector<uint8_t>(b.begin() + pos + 8, b.begin() + end);
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

// A RIFF WAVE file with the given format fields and sample bytes, built by hand.
struct WavFields {
  // The defaults describe PCM: stereo, 44100 Hz, 16-bit, 4-byte frames.
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t block_align = 4;
  uint16_t bits = 16;
  std::vector<uint8_t> extra;
  std::vector<uint8_t> data;
};

// Least significant byte first: 0x1234 with 2 bytes gives 0x34, 0x12.
inline void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `size` lets a chunk declare a length other than its body's, as the 0xFFFFFFFF case does. No pad
// byte is added after an odd body; callers insert one themselves.
inline std::vector<uint8_t> chunk(const std::string& id, const std::vector<uint8_t>& body,
                                  std::optional<uint32_t> size = std::nullopt) {
  std::vector<uint8_t> out(id.begin(), id.end());
  put_le(out, size.value_or(static_cast<uint32_t>(body.size())), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The byte rate is derived as rate * block_align, e.g. 44100 * 4 = 176400. The extra-size field
// and the extra bytes are written only when extra is non-empty, so plain PCM gets a 16-byte body.
inline std::vector<uint8_t> fmt_body(const WavFields& w) {
  std::vector<uint8_t> f;
  put_le(f, w.tag, 2);
  put_le(f, w.channels, 2);
  put_le(f, w.rate, 4);
  put_le(f, w.rate * w.block_align, 4);
  put_le(f, w.block_align, 2);
  put_le(f, w.bits, 2);
  if (!w.extra.empty()) {
    put_le(f, static_cast<uint32_t>(w.extra.size()), 2);
    f.insert(f.end(), w.extra.begin(), w.extra.end());
  }
  return f;
}

inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts "WAVE" and every chunk, but not the 8-byte RIFF header.
  put_le(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> wav_file(const WavFields& w) {
  return riff({chunk("fmt ", fmt_body(w)), chunk("data", w.data)});
}

// 16-bit stereo 44100 Hz PCM.
inline std::vector<uint8_t> pcm_wav(std::vector<uint8_t> data) {
  WavFields w;
  w.data = std::move(data);
  return wav_file(w);
}

// `frames` stereo 16-bit frames, each channel counting up from `first`.
inline std::vector<uint8_t> counting_frames(uint32_t frames, int first = 0) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < frames; ++i) {
    // Each left sample is first + i cut to 16 bits, and the right one is that value XOR 0x5555, so
    // the two channels differ. With first 9, frame 0 is 0x0009 and 0x555C.
    const uint32_t v = static_cast<uint16_t>(first + static_cast<int>(i));
    put_le(out, v, 2);
    put_le(out, v ^ 0x5555, 2);
  }
  return out;
}

inline std::vector<int16_t> samples16(const std::vector<uint8_t>& b) {
  // Bytes are read as little-endian pairs; an odd trailing byte is dropped.
  std::vector<int16_t> out(b.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  }
  return out;
}

}  // namespace vostel::test
