// The sound built-ins as scripts call them, on a game folder whose sounds lie in "data": the
// switches of the player, the voices cued through the message console, channel numbers out of
// range, missing files, the waits, the skipping, and the hooks the rest of the engine calls.
#include <gtest/gtest.h>

#include "common/encoding.h"
#include "persist/settings.h"
#include "script/skip.h"
#include "sound/engine_channels.h"
#include "sound/engine_sound.h"
#include "sound/sound_rig.h"
#include "support/scoped_env.h"
#include "support/script_test.h"
#include "support/value_probe.h"

namespace vostel::test {
namespace {

// `frames` stereo frames in which every sample is 1000. At the 44100 Hz of pcm_wav, 44100 frames
// last 1 s and 4410 last 100 ms.
std::vector<uint8_t> level_wav(uint32_t frames) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < 2 * frames; ++i) put_le(out, 1000, 2);
  return pcm_wav(out);
}

// The volume of the family's live stream, -1 when none plays.
int32_t level(Engine& engine, Family f) {
  const uint32_t id = family(sound_channels(engine), f).id;
  SoundSystem& sound = sound_system(engine);
  // The stream list is shared with the sound thread, so it is read under list_lock. Only an active
  // stream with the family's id counts.
  const std::lock_guard guard(sound.list_lock);
  for (const auto& s : sound.streams) {
    if (s->id == id && s->active) return s->volume;
  }
  return -1;
}

// `sys level N`: the same for family N (0 music, 1 voice, 2 sound …).
bool level_builtin(Engine& engine, const BuiltinCall&) {
  // The script's first argument is cast to a Family without a range check.
  return return_int(engine, level(engine, static_cast<Family>(builtin_int(engine, 1))));
}

// `sys stream_id N`: the stream id family N holds.
bool stream_id_builtin(Engine& engine, const BuiltinCall&) {
  const auto f = static_cast<Family>(builtin_int(engine, 1));
  return return_int(engine, static_cast<int32_t>(family(sound_channels(engine), f).id));
}

// Registered on the interpreter by SoundGame so that probes can call `sys level` and `sys
// stream_id`.
inline constexpr BuiltinDef kLevelRows[] = {
    {"level", BuiltinKind::kOrdinary, level_builtin},
    {"stream_id", BuiltinKind::kOrdinary, stream_id_builtin},
};

// The members are built in declaration order: the registry folder, then the environment variable
// pointing at it, then the game. The constructor body runs after all three, so the sound files are
// written into the game's folder before its sources are prepared and its sound is reset.
struct SoundGame {
  SoundGame() {
    for (const char* name : {"bgm.wav", "v1.wav", "v2.wav", "se.wav"}) {
      write_file(g.dir / ("data/" + std::string(name)), level_wav(44100));
    }
    write_file(g.dir / "data/short.wav", level_wav(4410));  // 100 ms
    g.engine.interp.builtins.add(kLevelRows);
    g.prepare_sources();
    sound_reset(g.engine);  // as the pass reset: the sound thread starts
  }
  std::vector<Probed> probe(const std::vector<std::string>& bodies) {
    return probe_each(g, bodies);
  }
  // The log is converted from CP932 so that it can be searched with UTF-8 literals.
  std::string log() { return cp932_to_utf8_lossy(read_file(g.dir / "debugout.log")); }

  TempDir registry;
  // Declared before g, so the variable is already set while ScriptGame is built.
  ScopedEnv registry_root{"VOSTEL_REGISTRY_ROOT", registry.path()};
  ScriptGame g;
};

// The counts must match first, because the loop indexes both vectors. Each mismatch is then
// reported with its step number.
void expect_results(const std::vector<Probed>& seen, const std::vector<int32_t>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].i, expected[i]) << "step " << i;
}

TEST(SoundBuiltins, VoiceSwitchesFlagsAndTheRawVoice) {
  SoundGame s;
  // With male voices switched off, the voice_next_male step below must play nothing.
  s.g.engine.settings->talk_male = 0;
  const auto seen = s.probe({
      R"(push.s "v1" | sysp voice_raw 1 | sys voice_stat 0)",
      // A male text voice with male voices off: the voice before stops, nothing plays.
      R"(sysp voice_next_male 0 | push.s "v2" | sysp voice 1 | sys voice_stat 0)",
      R"(sys voice_get_name 0)",
      // The flag went with that voice.
      R"(push.s "v2" | sysp voice 1 | sys voice_stat 0)",
      R"(sysp voice_next_skip 0 | push.s "v1" | sysp voice 1 | sys voice_stat 0)",
      R"(push.s "v1" | sysp voice 1 | sys voice_stat 0)",
      // The loop flag reaches the console as one digit, so the name stays whole.
      R"(push.i 12 | push.s "v2" | sysp voice 2 | sys voice_get_name 0)",
      R"(sys voice_stat 0)",
      // Half the script volume for one voice, full again for the next.
      R"(push.i 500 | sysp voice_vol 1 | push.s "v1" | sysp voice 1 | push.i 1 | sys level 1)",
      R"(push.s "v2" | sysp voice 1 | push.i 1 | sys level 1)",
  });
  ASSERT_EQ(seen.size(), 10u);
  // Steps 1–3: the male-flagged voice stops the one before it and plays nothing, yet its name is
  // still kept. The flag does not carry over to the voice after it. voice_next_skip likewise
  // silences only one voice.
  EXPECT_EQ(seen[0].i, 1);
  EXPECT_EQ(seen[1].i, 0);
  EXPECT_EQ(seen[2].text, "v2");
  EXPECT_EQ(seen[3].i, 1);
  EXPECT_EQ(seen[4].i, 0);
  EXPECT_EQ(seen[5].i, 1);
  EXPECT_EQ(seen[6].text, "v2");
  EXPECT_EQ(seen[7].i, 1);
  // 500 is the one voice's own volume; the next voice is back at 1000.
  EXPECT_EQ(seen[8].i, 500);
  EXPECT_EQ(seen[9].i, 1000);
  EXPECT_EQ(s.g.box_messages(), "");
}

// Asking for the music that is already playing keeps the same stream id, whatever the case, folder
// or extension in the name. Popping right after a push changes nothing. Other music gets a new id,
// and a pop after it starts the pushed music on yet another id.
TEST(SoundBuiltins, MusicOfTheSameNameInAnyCaseGoesOn) {
  SoundGame s;
  const auto seen = s.probe({
      R"(push.s "bgm" | sysp music 1 | push.i 0 | sys stream_id 1)",
      R"(push.s "BGM.OGG" | sysp music 1 | push.i 0 | sys stream_id 1)",
      R"(push.i 0 | push.s "sound/Bgm" | sysp music 2 | push.i 0 | sys stream_id 1)",
      R"(sysp music_push 0 | sysp music_pop 0 | push.i 0 | sys stream_id 1)",
      R"(push.s "se" | sysp music 1 | push.i 0 | sys stream_id 1)",
      R"(sysp music_pop 0 | push.i 0 | sys stream_id 1)",
      R"(sys music_stat 0)",
  });
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_NE(seen[0].i, 0);
  EXPECT_EQ(seen[1].i, seen[0].i);
  EXPECT_EQ(seen[2].i, seen[0].i) << "the loop flag alone starts nothing";
  EXPECT_EQ(seen[3].i, seen[0].i) << "a pop right after the push does nothing";
  EXPECT_NE(seen[4].i, seen[0].i);
  EXPECT_NE(seen[5].i, seen[4].i) << "the pushed music again";
  EXPECT_EQ(seen[6].i, 1);
}

// Channels run from 0 to 19. The steps with 20, -1 and 99 each add one box message, in step order,
// and the 19 steps are accepted. The voice and sound channel 19 are separate: starting sound
// channel 19 leaves voice channel 19 at 0.
TEST(SoundBuiltins, ChannelNumbersOutOfRangeAreReported) {
  SoundGame s;
  const auto seen = s.probe({
      R"(push.i 0 | push.s "v1" | push.i 20 | sys voice_ch 3)",
      R"(push.i 100 | push.i 500 | push.i -1 | sys sound_ch_fade 3)",
      R"(push.i 20 | sys voice_ch_get_fn 1)",
      R"(push.i 99 | sys sound_ch_wait 1)",
      R"(push.i 0 | push.s "V1.wav" | push.i 19 | sysp sound_ch 3 | push.i 19 | sys sound_ch_get_fn 1)",
      R"(push.i 19 | sys sound_ch_stat 1)",
      R"(push.i 19 | sys voice_ch_stat 1)",
  });
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].i, 0);
  EXPECT_EQ(seen[2].type, kTypeString);
  EXPECT_EQ(seen[2].text, "");
  EXPECT_EQ(seen[4].text, "V1.wav");
  EXPECT_EQ(seen[5].i, 1);
  EXPECT_EQ(seen[6].i, 0);
  EXPECT_EQ(s.g.box_messages(),
            "voice_ch : chは0～19です\n"
            "sound_ch_fade : chは0～19です\n"
            "voice_ch_get_fn : chは0～19です\n"
            "sound_ch_wait : chは0～19です\n");
}

TEST(SoundBuiltins, MissingFilesGoToTheLogAndWhenWantedToABox) {
  for (const int32_t report : {1, 0}) {
    SCOPED_TRACE(report);
    SoundGame s;
    // The missing-file messages always go to the log; report_no_voice decides whether they also
    // reach a box.
    s.g.engine.settings->report_no_voice = report;
    const auto seen = s.probe({
        R"(push.s "bgm" | sysp music 1 | push.s "nope" | sysp music 1 | sys music_stat 0)",
        R"(push.s "se" | push.s "missing" | sysp sound3_with_loop 2 | sys sound3_stat 0)",
        R"(push.s "nope" | sys audio_exist 1)",
        R"(push.s "sub/BGM.ogg" | sys audio_exist_alt 1)",
    });
    // A missing music name leaves bgm playing (1). A missing loop part gives sound3 status 0.
    // "sub/BGM.ogg" is reported present although only data/bgm.wav exists.
    expect_results(seen, {1, 0, 0, 1});
    const std::string log = s.log();
    EXPECT_NE(log.find("music : ファイル[nope]が存在しません"), std::string::npos) << log;
    EXPECT_NE(log.find("sound3 : ファイル[missing]が存在しません"), std::string::npos) << log;
    EXPECT_EQ(s.g.box_messages(), report ? "music : ファイル[nope]が存在しません\n"
                                           "sound3 : ファイル[missing]が存在しません\n"
                                         : "");
  }
}

TEST(SoundBuiltins, WaitsLastUntilTheFirstPassIsHeard) {
  SoundGame s;
  const auto seen = s.probe({
      R"(sys timer_get 0 | stp.i @t0@GLOBAL | push.s "short" | sysp sound2 1 | sysp sound2_wait 0 | sys timer_get 0 | load.i @t0@GLOBAL | sub.i)",
      R"(sys sound2_stat 0)",
      R"(sys timer_get 0 | stp.i @t0@GLOBAL | push.i 300 | sysp music_fadeout_wait 1 | sys timer_get 0 | load.i @t0@GLOBAL | sub.i)",
  });
  ASSERT_EQ(seen.size(), 3u);
  // The 100 ms sound must be waited out in full, but within 2 s. The 300 ms fade wait must last
  // between 300 and 400 ms.
  EXPECT_GE(seen[0].i, 100);
  EXPECT_LT(seen[0].i, 2000);  // the ring plays out what was queued after the end
  EXPECT_EQ(seen[1].i, 0);
  EXPECT_GE(seen[2].i, 300);
  EXPECT_LT(seen[2].i, 400);
}

// A looping sound: the wait ends when the first pass has been heard, and the sound goes on.
TEST(SoundBuiltins, AWaitOnALoopEndsAfterItsFirstPass) {
  // Voice channel 3 plays "short" with the loop flag. After the wait, its status is -1 rather than
  // 0.
  SoundGame s;
  expect_results(
      s.probe(
          {R"(push.i 1 | push.s "short" | push.i 3 | sysp voice_ch 3 | push.i 3 | sysp voice_ch_wait 1 | push.i 3 | sys voice_ch_stat 1)"}),
      {-1});
}

// While skipping, voice and voice_raw start nothing (0), and both waits return after 0 ms,
// stopping the sound and the music. voice_ch still starts on channel 0 (1), and its 5000 ms
// fade-out ends it at once (0).
TEST(SoundBuiltins, SkippingStartsNoVoiceAndEndsWaitsAtOnce) {
  SoundGame s;
  const auto seen = s.probe({
      R"(push.s "bgm" | sysp music 1 | push.s "se" | sysp sound 1 | push.s "v1" | sysp voice_raw 1 | sys voice_stat 0)",
      R"(sysp skip_all_on 0 | push.s "v2" | sysp voice_raw 1 | sys voice_stat 0)",
      R"(push.s "v2" | sysp voice 1 | sys voice_stat 0)",
      R"(sys timer_get 0 | stp.i @t0@GLOBAL | sysp sound_wait 0 | push.i 3000 | sysp music_fadeout_wait 1 | sys timer_get 0 | load.i @t0@GLOBAL | sub.i)",
      R"(sys sound_stat 0)",
      R"(sys music_stat 0)",
      R"(push.i 0 | push.s "v1" | push.i 0 | sysp voice_ch 3 | push.i 0 | sys voice_ch_stat 1)",
      R"(push.i 5000 | push.i 0 | sysp voice_ch_fadeout 2 | push.i 0 | sys voice_ch_stat 1)",
  });
  expect_results(seen, {1, 0, 0, 0, 0, 0, 1, 0});
}

// Stream level is the master volume scaled by the script volume over 1000. Music at master 650
// plays at 650 and follows music_volume_set to 300, which is stored in the settings. Sound with
// script 500 plays at 650*500/1000 = 325, then at 1000*500/1000 = 500.
TEST(SoundBuiltins, MasterVolumesApplyLive) {
  SoundGame s;
  s.g.engine.settings->music_volume = 650;
  s.g.engine.settings->sound_volume = 650;
  const auto seen = s.probe({
      R"(push.i 1 | push.s "bgm" | sysp music 2 | push.i 0 | sys level 1)",
      R"(push.i 300 | sysp music_volume_set 1 | push.i 0 | sys level 1)",
      R"(push.i 500 | sysp sound_vol 1 | push.s "se" | sysp sound 1 | push.i 2 | sys level 1)",
      R"(push.i 500 | sysp sound_vol 1 | push.i 1000 | sysp sound_volume_set 1 | push.i 2 | sys level 1)",
  });
  expect_results(seen, {650, 300, 325, 500});
  EXPECT_EQ(s.g.engine.settings->music_volume, 300);
  // The sound settings' track bar is heard at once; confirming switches off stops the families.
  sound_music_preview(s.g.engine, 100);
  EXPECT_EQ(level(s.g.engine, Family::kMusic), 100);
  // With play_sound off, applying the settings stops the sound family (-1). The music keeps its
  // preview level of 100.
  s.g.engine.settings->play_sound = 0;
  sound_settings_applied(s.g.engine);
  EXPECT_EQ(level(s.g.engine, Family::kSound1), -1);
  EXPECT_EQ(level(s.g.engine, Family::kMusic), 100);
}

// keep_sound_once spares the music from one reset and is cleared by it. The next reset stops the
// stream and empties the family's name.
TEST(SoundBuiltins, TheKeepFlagSparesOneReset) {
  SoundGame s;
  const auto seen = s.probe({R"(push.s "bgm" | sysp music 1 | sys music_stat 0)"});
  expect_results(seen, {1});
  s.g.engine.interp.keep_sound_once = true;
  sound_reset(s.g.engine);
  EXPECT_FALSE(s.g.engine.interp.keep_sound_once);
  const uint32_t id = family(sound_channels(s.g.engine), Family::kMusic).id;
  EXPECT_EQ(stream_status(sound_system(s.g.engine), id), 1);
  sound_reset(s.g.engine);
  EXPECT_EQ(stream_status(sound_system(s.g.engine), id), 0);
  EXPECT_EQ(family(sound_channels(s.g.engine), Family::kMusic).name, "");
}

TEST(SoundBuiltins, ASaveTakesTheMusicAndTheVolumes) {
  SoundGame s;
  s.probe(
      {R"(push.s "bgm" | push.s "BGM" | sysp music_with_loop 2 | push.i 400 | sysp music_vol 1 | push.i 300 | sysp voice_vol 1 | push.i 200 | sysp sound4_vol 1 | sys music_stat 0)"});
  const SoundSaveState saved = sound_save_state(s.g.engine);
  // The names are stored with the extension of the file that was found, "BGM.wav" and "bgm.wav",
  // and keep the case in which they were given.
  EXPECT_EQ(saved.music_name, "BGM.wav");
  EXPECT_EQ(saved.music_loop_name, "bgm.wav");
  EXPECT_EQ(saved.music_volume, 400);
  EXPECT_EQ(saved.music_loop, 1);
  EXPECT_EQ(saved.voice_volume, 300);
  EXPECT_EQ(saved.sound_volume, (std::array<int32_t, 4>{1000, 1000, 1000, 200}));

  // A load: everything reset, then the volumes and the music as saved.
  sound_reset(s.g.engine);
  sound_restore_volumes(s.g.engine, saved);
  sound_restart_music(s.g.engine, saved);
  const SoundChannels& c = sound_channels(s.g.engine);
  EXPECT_EQ(stream_status(sound_system(s.g.engine), c.families[0].id), 1);
  EXPECT_EQ(c.families[0].name, "BGM.wav");
  EXPECT_EQ(c.families[5].volume, 200);
  const SoundSaveState again = sound_save_state(s.g.engine);
  EXPECT_EQ(again.music_name, "BGM.wav");
  EXPECT_EQ(again.voice_volume, 300);

  // Saved without music: the music stops.
  sound_restart_music(s.g.engine, SoundSaveState{});
  EXPECT_EQ(stream_status(sound_system(s.g.engine), c.families[0].id), 0);
  EXPECT_EQ(sound_save_state(s.g.engine).music_name, "");
}

}  // namespace
}  // namespace vostel::test
