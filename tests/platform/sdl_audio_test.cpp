// The SDL audio output, heard through SDL's disk driver (which writes the mixed output to a file
// at the pace of a sound card): a ring at another rate and format comes out resampled to 44100 Hz
// stereo and scaled by its attenuation; a muted platform opens a device that plays nothing.
#ifdef VOSTEL_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(SdlAudioTest, RingIsResampledAndScaledWhileMixed) {
  TempDir dir;
  const std::string out = dir / "out.raw";
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv file("SDL_DISKAUDIOFILE", out);
  std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::open();
  ASSERT_TRUE(device);
  // One second of a 441 Hz sine at 22050 Hz mono, looping, at -6.02 dB.
  std::vector<uint8_t> ring(44100);
  for (int i = 0; i < 22050; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(16000 * std::sin(i * 2 * M_PI * 441 / 22050.0)));
    ring[2 * i] = static_cast<uint8_t>(v);
    ring[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  }
  const uint32_t id = device->buffer_create({22050, 1, 16}, 44100);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(device->buffer_write(id, 0, ring));
  device->buffer_set_volume(id, -602);
  device->buffer_play(id, true);
  // Wait (bounded) for two seconds of output; the first callbacks came before the ring played.
  for (int i = 0; i < 500 && test::read_file(out).size() < 2 * 176400; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  device.reset();
  const std::string raw = test::read_file(out);
  ASSERT_GE(raw.size(), 2 * 176400u);
  std::vector<int16_t> left;
  int16_t peak = 0;
  for (size_t i = 0; i + 3 < raw.size(); i += 4) {
    const auto l = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (raw[i + 1] << 8));
    const auto r = static_cast<int16_t>(static_cast<uint8_t>(raw[i + 2]) | (raw[i + 3] << 8));
    EXPECT_EQ(l, r);
    left.push_back(l);
    peak = std::max(peak, l);
  }
  EXPECT_NEAR(peak, 16000 * std::pow(10.0, -602 / 2000.0), 200);
  // 441 Hz at 44100 Hz: a rising zero crossing every 100 output frames.
  std::vector<size_t> rising;
  for (size_t i = 1; i < left.size(); ++i) {
    if (left[i - 1] < 0 && left[i] >= 0) rising.push_back(i);
  }
  ASSERT_GT(rising.size(), 400u);
  const double period = static_cast<double>(rising.back() - rising.front()) / (rising.size() - 1);
  EXPECT_NEAR(period, 100.0, 0.5);
}

TEST(SdlAudioTest, MutedPlatformKeepsTheRingsPlayingSilently) {
  SdlOptions options;
  options.mute = true;
  SdlPlatform platform(options);
  AudioDevice* device = platform.audio_open();
  ASSERT_TRUE(device);
  const uint32_t id = device->buffer_create({44100, 2, 16}, 176400);
  device->buffer_play(id, true);
  const uint32_t first = device->buffer_position(id).value_or(0);
  platform.sleep_ms(60);
  EXPECT_NE(device->buffer_position(id).value_or(0), first);
  platform.audio_close();
}

}  // namespace
}  // namespace vostel

#endif  // VOSTEL_HAVE_SDL
