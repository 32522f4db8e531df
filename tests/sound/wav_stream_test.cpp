// WAV streams on the virtual device: what reaches the ring, loops, intro and loop part, ends.
#include <gtest/gtest.h>

#include "sound/sound_rig.h"
#include "sound/streams.h"

namespace vostel::test {
namespace {

// Plays a one-shot stream until it is gone (bounded).
void play_out(SoundRig& rig, uint32_t id) {
  // Advances the rig 1 ms at a time, at most 20000 steps, so a stream that never ends fails the
  // assertion instead of hanging.
  for (int i = 0; i < 20000 && stream_status(rig.sound, id) != 0; ++i) rig.run_ms(1);
  ASSERT_EQ(stream_status(rig.sound, id), 0);
}

struct SoxWav {
  const char* name;
  std::vector<std::string> format;  // sox output options
  const char* seconds;              // longer than one unit of 44100 bytes
  // The format's silent byte: 0 for signed 16-bit, 0x80 for unsigned 8-bit.
  uint8_t silence;
};

TEST(SoundWav, RingGetsExactlyTheDataChunkThenSilence) {
  const SoxWav cases[] = {
      {"stereo16.wav", {"-r", "44100", "-c", "2", "-b", "16"}, "1.3", 0},
      {"mono8.wav", {"-r", "11025", "-c", "1", "-b", "8"}, "5", 0x80},
  };
  for (const SoxWav& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    // `-n` is sox's null input; the synth effect writes a 440 Hz sine at half amplitude in the
    // case's format.
    std::vector<std::string> args = {"-n"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    args.insert(args.end(), {rig.path(c.name), "synth", c.seconds, "sine", "440", "vol", "0.5"});
    tool(kSox, args);
    const std::vector<uint8_t> data = data_chunk(rig.path(c.name));
    // More than one 44100-byte unit, so the stream is refilled at least once from the file.
    ASSERT_GT(data.size(), 44100u);

    const uint32_t id = stream_start(rig.sound, c.name, "", 1000, false);
    play_out(rig, id);
    const std::vector<uint8_t> written = rig.written();
    ASSERT_GE(written.size(), data.size());
    // The ring must begin with the file's data chunk byte for byte, with no header bytes.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin()));
    // The rest of the last unit, and every refill after it, is silence of the format.
    EXPECT_TRUE(std::all_of(written.begin() + static_cast<ptrdiff_t>(data.size()), written.end(),
                            [&](uint8_t b) { return b == c.silence; }));
    // The ring is written in whole units of 44100 bytes, so the tail of the last data unit is
    // padded.
    EXPECT_EQ(written.size() % 44100, 0u);
  }
}

TEST(SoundWav, LoopRepeatsWithThePeriodOfTheFile) {
  SoundRig rig;
  const std::vector<uint8_t> frames = counting_frames(12345, 7);
  write_file(rig.path("loop.wav"), pcm_wav(frames));
  const uint32_t id = stream_start(rig.sound, "loop.wav", "", 1000, true);
  rig.run_ms(2000);
  const std::vector<uint8_t> w = rig.written();
  // 12345 frames of 4 bytes: the length of one pass through the file in bytes.
  const size_t period = 12345 * 4;
  ASSERT_GT(w.size(), 5 * period);
  EXPECT_TRUE(std::equal(frames.begin(), frames.end(), w.begin()));
  // Every byte equals the one a period later, which rules out any gap or extra bytes at the loop
  // point.
  for (size_t i = 0; i + period < w.size(); ++i) {
    ASSERT_EQ(w[i], w[i + period]) << "at byte " << i;
  }
  // Heard once, still playing.
  EXPECT_EQ(stream_status(rig.sound, id), -1);
}

TEST(SoundWav, IntroThenLoopPartWithoutGap) {
  SoundRig rig;
  const std::vector<uint8_t> intro = counting_frames(1000, 0);
  const std::vector<uint8_t> loop = counting_frames(777, 20000);
  write_file(rig.path("intro.wav"), pcm_wav(intro));
  write_file(rig.path("loop.wav"), pcm_wav(loop));
  stream_start(rig.sound, "intro.wav", "loop.wav", 1000, true);
  rig.run_ms(1000);
  std::vector<uint8_t> expected = intro;
  const std::vector<uint8_t> w = rig.written();
  while (expected.size() < w.size()) expected.insert(expected.end(), loop.begin(), loop.end());
  expected.resize(w.size());
  EXPECT_EQ(w, expected);
}

TEST(SoundWav, IntroThatDoesNotLoopPlaysOnlyTheIntro) {
  SoundRig rig;
  write_file(rig.path("intro.wav"), pcm_wav(counting_frames(1000, 1)));
  write_file(rig.path("loop.wav"), pcm_wav(counting_frames(777, 1)));
  const uint32_t id = stream_start(rig.sound, "intro.wav", "loop.wav", 1000, false);
  play_out(rig, id);
  const std::vector<uint8_t> w = rig.written();
  // The intro is 1000 frames × 4 = 4000 bytes; everything after it is silence, so the loop part
  // never plays.
  EXPECT_TRUE(std::all_of(w.begin() + 4000, w.end(), [](uint8_t b) { return b == 0; }));
}

TEST(SoundWav, StatusChangesAtTheFirstTickAfterTheEndTime) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "one-shot");
    SoundRig rig;
    write_file(rig.path("short.wav"), pcm_wav(counting_frames(3000, 3)));
    const uint32_t id = stream_start(rig.sound, "short.wav", "", 1000, loop);
    uint32_t end_time = 0;
    uint32_t changed_at = 0;
    for (int ms = 0; ms < 5000 && changed_at == 0; ++ms) {
      rig.run_ms(1);
      {
        const std::lock_guard guard(rig.sound.list_lock);
        // The end time is sampled from the front stream while it is still in the list, under the
        // list lock.
        if (!rig.sound.streams.empty()) end_time = rig.sound.streams.front()->end_time;
      }
      // Status 1 is the value while the first play-through lasts; the first other value ends the
      // loop.
      if (stream_status(rig.sound, id) != 1) changed_at = rig.platform.now_ms();
    }
    ASSERT_NE(changed_at, 0u);
    EXPECT_EQ(stream_status(rig.sound, id), loop ? -1 : 0);
    // The change came with a tick, the first one after the end time: ticks are 90 ms apart.
    EXPECT_EQ(rig.sound.last_tick, changed_at);
    // Wrap-safe comparisons: the end time lies before the change.
    EXPECT_LT(static_cast<int32_t>(end_time - changed_at), 0);
    // The end time also lies at or after the previous tick, 90 ms earlier, so the change came at
    // the first tick past it.
    EXPECT_GE(static_cast<int32_t>(end_time - (changed_at - 90)), 0);
  }
}

}  // namespace
}  // namespace vostel::test
