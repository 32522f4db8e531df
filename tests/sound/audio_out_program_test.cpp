// --audio-out and --mute of the vostel program: the mixed output as a WAV file whose header is
// valid however the run ends, as long as the run's (virtual) time.
#include <gtest/gtest.h>

#include "sound/sound_rig.h"
#include "support/game_folder.h"

namespace vostel::test {
namespace {

uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
         (static_cast<uint8_t>(b[at + 2]) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

TEST(SoundAudioOut, WavOfTheRunsLengthEvenWhenTheClockEndsIt) {
  GameFolder game;
  game.module("start",
              ".entry main\n.function $init@GLOBAL\n  push.i 0\n  ret\nmain:\n"
              "  push.i 100000\n  sysp time_wait 1\n  jmp main\n");
  for (const bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "muted" : "heard");
    const std::string out = game.dir / (mute ? "muted.wav" : "out.wav");
    std::vector<std::string> args = {"--exit-after", "1500", "--audio-out", out};
    if (mute) args.push_back("--mute");
    EXPECT_EQ(game.run(args), 124);
    const std::string wav = read_file(out);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 24), 44100u);           // rate
    EXPECT_EQ(le32(wav, 32) & 0xFFFF, 4u);      // block align: 16-bit stereo
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);  // data size
    const double seconds = (wav.size() - 44) / 176400.0;
    EXPECT_GT(seconds, 1.45);
    EXPECT_LT(seconds, 1.7);
  }
}

}  // namespace
}  // namespace vostel::test
