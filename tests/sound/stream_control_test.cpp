// Volumes, fades, mixing, stopping, and the device that is not there.
#include <gtest/gtest.h>

#include <cmath>

#include "common/encoding.h"
#include "sound/device.h"
#include "sound/sound_rig.h"
#include "sound/streams.h"

namespace vostel::test {
namespace {

// Builds the raw bytes of a constant signal: 2 × `frames` little-endian 16-bit samples, two
// samples (4 bytes) per frame, every one equal to `value`, so 44100 frames give 176400 bytes.
std::vector<uint8_t> dc_frames(uint32_t frames, int16_t value) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < 2 * frames; ++i) put_le(out, static_cast<uint16_t>(value), 2);
  return out;
}

// The expected values fit 2000·log10(volume/maximum): 500/1000 gives -602 and 1/1000 gives -6000.
// Volumes at or below 0 clamp to -10000, volumes above the maximum clamp to 0, and a maximum of 0
// gives 0 whatever the volume.
TEST(SoundVolume, AttenuationOfTheVolumeScale) {
  const struct {
    int32_t volume, maximum, attenuation;
  } cases[] = {{1000, 1000, 0},   {500, 1000, -602},  {100, 1000, -2000}, {1, 1000, -6000},
               {0, 1000, -10000}, {-5, 1000, -10000}, {5, 0, 0},          {2000, 1000, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(volume_to_attenuation(c.volume, c.maximum), c.attenuation)
        << c.volume << "/" << c.maximum;
  }
}

TEST(SoundVolume, FadeStepsFollowTheFormulaAtEachTick) {
  SoundRig rig;
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(44100, 1000)));
  const uint32_t id = stream_start(rig.sound, "hum.wav", "", 1000, true);
  rig.run_ms(40);
  // Ticks come every 90 ms after this one, which the expected list below counts from.
  const uint32_t first_tick = rig.sound.last_tick;
  ASSERT_NE(rig.ring(), 0u);
  const uint32_t fade_start = rig.platform.now_ms();
  stream_fade(rig.sound, id, 0, 1000);
  rig.run_ms(1300);

  // Full volume at the start (0 set again becomes -1), then one step a tick until the end.
  std::vector<int32_t> expected = {-1};
  for (uint32_t tick = first_tick + 90;; tick += 90) {
    // Elapsed fade time at each tick, capped at the fade's 1000 ms so the last step lands exactly
    // on volume 0.
    const int64_t elapsed = std::min<int64_t>(tick - fade_start, 1000);
    // Linear ramp from 1000 down to 0: 450 ms elapsed gives volume 550.
    const int32_t volume = static_cast<int32_t>(elapsed * -1000 / 1000 + 1000);
    int32_t a = volume_to_attenuation(volume, 1000);
    // An attenuation equal to the previous one is nudged down by one, or up by one when that would
    // pass -10000, so at the end -10000 repeated becomes -9999.
    if (a == expected.back()) a = a - 1 < -10000 ? a + 1 : a - 1;
    expected.push_back(a);
    if (elapsed == 1000) break;
  }
  EXPECT_EQ(rig.device().volumes(rig.ring()), expected);
}

TEST(SoundVolume, SameVolumeTwiceMovesByOneHundredth) {
  SoundRig rig;
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(44100, 1000)));
  const uint32_t id = stream_start(rig.sound, "hum.wav", "", 500, true);
  rig.run_ms(40);
  for (int i = 0; i < 3; ++i) {
    stream_set_volume(rig.sound, id, 500);
    rig.run_ms(90);
  }
  // One entry from the start and one per call: the repeated 500 alternates between -602 and -603
  // because each equals the value just before it.
  EXPECT_EQ(rig.device().volumes(rig.ring()), (std::vector<int32_t>{-602, -603, -602, -603}));
}

TEST(SoundMix, TwoStreamsAtFullAndHalfVolume) {
  SoundRig rig;
  write_file(rig.path("a.wav"), pcm_wav(dc_frames(20000, 10000)));
  write_file(rig.path("b.wav"), pcm_wav(dc_frames(30000, 8000)));
  stream_start(rig.sound, "a.wav", "", 1000, true);
  stream_start(rig.sound, "b.wav", "", 500, true);
  rig.run_ms(600);
  // The newest stream opens first. Full volume reaches the device as -1 (the zeroed record's
  // last value is 0 already), half volume as -602.
  const std::vector<int32_t> b_att = rig.device().volumes(rig.ring(0));
  const std::vector<int32_t> a_att = rig.device().volumes(rig.ring(1));
  ASSERT_EQ(a_att, std::vector<int32_t>{-1});
  ASSERT_EQ(b_att, std::vector<int32_t>{-602});
  // Each stream's constant sample scaled by 10^(attenuation/2000) and summed: about 9988.5 +
  // 4000.3 ≈ 13989.
  const double expected =
      10000 * std::pow(10.0, -1 / 2000.0) + 8000 * std::pow(10.0, -602 / 2000.0);
  const std::vector<int16_t> out = rig.device().captured();
  ASSERT_GT(out.size(), 4000u);
  // Only the last 4000 samples are checked, within 2 of the expected sum.
  for (size_t i = out.size() - 4000; i < out.size(); ++i) {
    ASSERT_NEAR(out[i], expected, 2) << "sample " << i;
  }
}

TEST(SoundFade, ShortFadesAndEarlyFadeOutsStopAtTheNextTick) {
  SoundRig rig;
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(44100, 1000)));
  // Before its first tick a fade-out only stops the stream.
  const uint32_t early = stream_start(rig.sound, "hum.wav", "", 1000, true);
  // The stream has had no tick yet, so its status is already 0 right after this call.
  stream_fade_out(rig.sound, early, 0, 500);
  EXPECT_EQ(stream_status(rig.sound, early), 0);
  // A fade-out over 0 ms, and one over 1 ms once playing.
  const uint32_t zero = stream_start(rig.sound, "hum.wav", "", 1000, true);
  const uint32_t one = stream_start(rig.sound, "hum.wav", "", 1000, true);
  rig.run_ms(40);
  stream_fade_out(rig.sound, zero, 0, 0);
  stream_fade_out(rig.sound, one, 0, 1);
  // Once playing, even a 1 ms fade-out leaves the stream alive until the next tick.
  EXPECT_EQ(stream_status(rig.sound, one), 1);
  rig.run_ms(90);
  EXPECT_EQ(stream_status(rig.sound, zero), 0);
  EXPECT_EQ(stream_status(rig.sound, one), 0);
  // The stream list is read under its lock.
  const std::lock_guard guard(rig.sound.list_lock);
  EXPECT_TRUE(rig.sound.streams.empty());
}

TEST(SoundStop, StopAllWaitsForTheThreadAndReturnsAtOnceWhenEmpty) {
  SoundRig rig;
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(44100, 1000)));
  const uint32_t a = stream_start(rig.sound, "hum.wav", "", 1000, true);
  // The second stream is a one-shot, so stop_all faces both kinds.
  stream_start(rig.sound, "hum.wav", "", 1000, false);
  rig.run_ms(200);
  stream_stop_all(rig.sound);
  EXPECT_EQ(stream_status(rig.sound, a), 0);
  {
    const std::lock_guard guard(rig.sound.list_lock);
    EXPECT_TRUE(rig.sound.streams.empty());
  }
  const uint32_t before = rig.platform.now_ms();
  stream_stop_all(rig.sound);
  // With no streams left, stop_all returns without the virtual clock moving.
  EXPECT_EQ(rig.platform.now_ms(), before);
}

TEST(SoundStop, ClosedDeviceFreesStreamsDirectly) {
  SoundRig rig;
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(44100, 1000)));
  stream_start(rig.sound, "hum.wav", "", 1000, true);
  rig.run_ms(100);
  device_close(rig.sound);
  const uint32_t before = rig.platform.now_ms();
  stream_stop_all(rig.sound);
  // After device_close, stop_all frees the streams without waiting: the clock does not move.
  EXPECT_EQ(rig.platform.now_ms(), before);
  const std::lock_guard guard(rig.sound.list_lock);
  EXPECT_TRUE(rig.sound.streams.empty());
}

TEST(SoundDevice, NoDeviceWarnsOnceThenStartsNothing) {
  SoundRig rig(/*device=*/false);
  write_file(rig.path("hum.wav"), pcm_wav(dc_frames(4410, 1000)));
  EXPECT_EQ(stream_start(rig.sound, "hum.wav", "", 1000, false), 0u);
  EXPECT_EQ(stream_start(rig.sound, "hum.wav", "", 1000, true), 0u);
  // Three attempts in total (two starts and an explicit open) must leave a single warning.
  EXPECT_NE(device_open(rig.sound), 0);
  ASSERT_EQ(rig.host.warnings.size(), 1u);
  EXPECT_EQ(rig.host.warnings[0], sjis("DirectSoundのイニシャライズに失敗しました"));
  // Running and stopping without a device must still work.
  rig.run_ms(300);
  stream_stop_all(rig.sound);
}

TEST(SoundDevice, MutedDeviceKeepsTheTimingInSilence) {
  // Built by hand instead of with SoundRig, since the mute option is set on the platform options.
  HeadlessOptions o = rig_options();
  o.mute = true;
  TempDir dir;
  HeadlessPlatform platform(o);
  FolderSoundHost host(platform, dir.path());
  SoundSystem sound(host);
  stream_stop_all(sound);
  write_file(dir / "hum.wav", pcm_wav(dc_frames(4410, 1000)));
  const uint32_t id = stream_start(sound, "hum.wav", "", 1000, false);
  int ms = 0;
  // Polls in 1 ms steps, bounded at 5000 ms.
  while (stream_status(sound, id) != 0 && ms < 5000) {
    platform.sleep_ms(1);
    ++ms;
  }
  // Four units of 0.25 s are queued ahead of a 0.1 s sound: gone after about a second.
  EXPECT_GT(ms, 900);
  EXPECT_LT(ms, 1300);
  const std::vector<int16_t> out = platform.virtual_audio()->captured();
  // A muted device still captures samples, and every one of them is 0.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace vostel::test
