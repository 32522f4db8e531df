// The sound in the engine: streams find their files among the game's data sources, and what the
// sound thread has to report reaches the player from the main thread, between cycles.
#include <gtest/gtest.h>

#include "sound/engine_sound.h"
#include "sound/sound_rig.h"
#include "support/script_test.h"
#include "support/value_probe.h"

namespace vostel::test {
namespace {

TEST(SoundEngine, TheSoundThreadsErrorIsShownByTheRunCycle) {
  ScriptGame g;
  write_file(g.dir / "data/bad.wav", std::string("RIFF\4\1\1\1WAVE"));
  write_file(g.dir / "data/good.wav", pcm_wav(counting_frames(4410)));
  g.module("start", entry_module("push.i 300 | sysp time_wait 1"));
  g.prepare();
  SoundSystem& sound = sound_system(g.engine);
  ASSERT_EQ(device_open(sound), 0);
  sound_stop_streams(g.engine);  // as the pass reset does: the sound thread starts
  const uint32_t bad = stream_start(sound, "BAD.WAV", "", 1000, false);
  const uint32_t good = stream_start(sound, "good.wav", "", 1000, false);
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.box_texts(), "ファイル[bad.wav]が発見できませんでした。\n");
  EXPECT_EQ(stream_status(sound, bad), 0);
  EXPECT_EQ(stream_status(sound, good), 1);
}

}  // namespace
}  // namespace vostel::test
