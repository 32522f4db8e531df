// The script's sound channels on the virtual device: which files start, with which volume, what
// stops them, and what the master settings and the skipping do to them.
#include "sound/channels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/encoding.h"
#include "sound/sound_rig.h"

namespace vostel::test {
namespace {

// The door the channels talk to, set by each test: masters() and skipping() return the fields
// below, and each missing-file message is kept after conversion from CP932 to UTF-8 so tests can
// compare it with Japanese text.
class FakeDoor : public ChannelDoor {
 public:
  Masters masters() override { return m; }
  bool skipping() override { return skip; }
  void missing_file(std::string_view message) override {
    reports.push_back(cp932_to_utf8_lossy(message));
  }

  // Default Masters opens every gate, as the first case of GatesAndVolumes checks.
  Masters m;
  bool skip = false;
  std::vector<std::string> reports;
};

// A constant level, so that the mix shows the volume.
std::vector<uint8_t> level_frames(uint32_t frames, int16_t value) {
  std::vector<uint8_t> out;
  // Two samples per frame, one per stereo side, each written as two little-endian bytes, so 44100
  // frames give 176400 bytes; the cast to uint16_t keeps a negative level's bit pattern.
  for (uint32_t i = 0; i < 2 * frames; ++i) put_le(out, static_cast<uint16_t>(value), 2);
  return out;
}

struct ChannelRig {
  ChannelRig() {
    // Five files of one second at level 1000, so any of them can stand for music, voice or effect.
    for (const char* name : {"bgm.wav", "other.wav", "v1.wav", "v2.wav", "se.wav"}) {
      write_file(rig.path(name), pcm_wav(level_frames(44100, 1000)));
    }
    write_file(rig.path("short.wav"), pcm_wav(level_frames(2205, 1000)));  // 50 ms
  }
  // The volume a live stream has now; -1 when there is none.
  int32_t volume(uint32_t id) {
    // The list is read under its lock; the first active stream with this id gives the volume, and
    // an inactive one with the same id is passed over.
    const std::lock_guard guard(rig.sound.list_lock);
    for (const auto& s : rig.sound.streams) {
      if (s->id == id && s->active) return s->volume;
    }
    return -1;
  }
  std::string file(uint32_t id) {
    const std::lock_guard guard(rig.sound.list_lock);
    for (const auto& s : rig.sound.streams) {
      // Unlike volume(), this matches inactive streams too; "bgm.wav||loop" means no loop part and
      // looping on.
      if (s->id == id) return s->file_name + "|" + s->loop_file_name + (s->loop ? "|loop" : "");
    }
    return "";
  }
  // The family's stream id, 0 when nothing plays, as the tests expect after a reset or an empty
  // pop.
  uint32_t id(Family f) { return family(channels, f).id; }
  // As these tests read it: 1 while playing, 0 when stopped or never started, and -1 once a file
  // has run out.
  int status(Family f) { return family_status(env, f); }

  SoundRig rig;
  SoundChannels channels;
  FakeDoor door;
  // Built last from members declared before it; declaring env above channels, rig or door would
  // bind it to unconstructed objects.
  ChannelEnv env{channels, rig.sound, door};
};

TEST(SoundChannels, GatesAndVolumes) {
  const struct {
    Masters m;
    bool music, sound, male, female;
  } cases[] = {
      {{}, true, true, true, true},
      {{.music = 0}, false, true, true, true},
      {{.voice = 0}, true, true, false, false},
      {{.sound = 0}, true, false, true, true},
      {{.talk_male = false}, true, true, false, true},
      {{.talk_female = false}, true, true, true, false},
      {{.play_music = false, .play_sound = false}, false, false, true, true},
  };
  // Voice 0 shuts both voice gates; a talk switch shuts only its own; play_music and play_sound
  // shut music and sound while voices stay open.
  for (const auto& c : cases) {
    EXPECT_EQ(gate_open(c.m, Gate::kMusic), c.music);
    EXPECT_EQ(gate_open(c.m, Gate::kSound), c.sound);
    EXPECT_EQ(gate_open(c.m, Gate::kMaleVoice), c.male);
    EXPECT_EQ(gate_open(c.m, Gate::kFemaleVoice), c.female);
  }
  const struct {
    int32_t master, script, expected;
  } volumes[] = {{650, 1000, 650},
                 {650, 500, 325},
                 {999, 999, 998},
                 {650, -7, -4},
                 {3, 333, 0},
                 {INT32_MAX, 1000, INT32_MAX},
                 {INT32_MAX, INT32_MAX, INT32_MAX},
                 {INT32_MIN, INT32_MAX, INT32_MIN}};
  // master × script / 1000, truncated toward zero: 999 × 999 = 998001 gives 998, 650 × -7 = -4550
  // gives -4, 3 × 333 = 999 gives 0; the last three rows show the product does not overflow and
  // the result stays within int32.
  for (const auto& v : volumes) {
    EXPECT_EQ(scaled_volume(v.master, v.script), v.expected) << v.master << " x " << v.script;
  }
}

TEST(SoundChannels, MusicAlreadyPlayingGoesOn) {
  ChannelRig r;
  music_play(r.env, "bgm", "", true);
  const uint32_t first = r.id(Family::kMusic);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(r.file(first), "bgm.wav||loop");
  // (Letter case is the engine's file lookup's business: see the built-in tests.)
  for (const char* same : {"bgm", "bgm.wav", "bgm.ogg", "music\\bgm.mp3", "c:/x/bgm"}) {
    // The same base name with any folder or extension keeps the playing stream, following the name
    // rules of audio_file_find.
    music_play(r.env, same, "", true);
    EXPECT_EQ(r.id(Family::kMusic), first) << same;
  }
  // A missing file leaves the music as it was.
  music_play(r.env, "gone", "", true);
  EXPECT_EQ(r.id(Family::kMusic), first);
  EXPECT_EQ(r.door.reports, std::vector<std::string>{"music : ファイル[gone]が存在しません"});
  // "other" exists but its loop part does not: the whole start is refused and the old music keeps
  // its stream.
  music_play(r.env, "other", "gone2", true);
  EXPECT_EQ(r.door.reports.back(), "music : ファイル[gone2]が存在しません");
  EXPECT_EQ(r.id(Family::kMusic), first);
  // Another loop part is other music.
  music_play(r.env, "bgm", "other", true);
  EXPECT_NE(r.id(Family::kMusic), first);
  EXPECT_EQ(r.file(r.id(Family::kMusic)), "bgm.wav|other.wav|loop");
  EXPECT_EQ(r.status(Family::kMusic), 1);
}

TEST(SoundChannels, MusicPushAndPop) {
  ChannelRig r;
  music_play(r.env, "bgm", "", true);
  const uint32_t first = r.id(Family::kMusic);
  music_push(r.channels);
  // Popping the music that already plays keeps its stream instead of restarting it.
  music_pop(r.env);
  EXPECT_EQ(r.id(Family::kMusic), first);
  EXPECT_EQ(r.status(Family::kMusic), 1);

  music_play(r.env, "other", "", false);
  EXPECT_EQ(r.file(r.id(Family::kMusic)), "other.wav|");
  // The pushed looping bgm comes back in place of the one-shot "other".
  music_pop(r.env);
  EXPECT_EQ(r.file(r.id(Family::kMusic)), "bgm.wav||loop");

  // Nothing pushed: the pop means silence.
  r.channels.pushed = {};
  music_pop(r.env);
  EXPECT_EQ(r.id(Family::kMusic), 0u);
  EXPECT_EQ(family(r.channels, Family::kMusic).name, "");
}

// A family volume applies to what plays now and to the next start, then reverts: v1 at 800 becomes
// 800 × 500 / 1000 = 400, v2 starts at 400, the next v1 at 800 again.
TEST(SoundChannels, AVolumeSetBeforeAStartIsThatStartsOnly) {
  ChannelRig r;
  r.door.m.voice = 800;
  voice_play(r.env, "v1", false, true, false, false);
  EXPECT_EQ(r.volume(r.id(Family::kVoice)), 800);
  family_volume(r.env, Family::kVoice, 500);
  EXPECT_EQ(r.volume(r.id(Family::kVoice)), 400);
  voice_play(r.env, "v2", false, true, false, false);
  EXPECT_EQ(r.volume(r.id(Family::kVoice)), 400);
  voice_play(r.env, "v1", false, true, false, false);
  EXPECT_EQ(r.volume(r.id(Family::kVoice)), 800);

  // The same for a table of channels, whose volume all its channels share.
  r.door.m.sound = 600;
  // The volume set through channel 3 counts for channel 7, since the table holds one volume: 600 ×
  // 500 / 1000 = 300; channel 8, started after, is back at 600.
  channel_volume(r.env, ChannelKind::kSound, 3, 500);
  channel_play(r.env, ChannelKind::kSound, 7, "se", false);
  const uint32_t seven = table(r.channels, ChannelKind::kSound).entries[7].id;
  EXPECT_EQ(r.volume(seven), 300);
  channel_play(r.env, ChannelKind::kSound, 8, "se", false);
  EXPECT_EQ(r.volume(table(r.channels, ChannelKind::kSound).entries[8].id), 600);
}

TEST(SoundChannels, VoiceGates) {
  const struct {
    const char* what;
    bool replay, male, skip;
    Masters m;
    bool skipping;
    bool plays;
  } cases[] = {
      {"female text voice", false, false, false, {}, false, true},
      {"male text voice, male off", false, true, false, {.talk_male = false}, false, false},
      {"female text voice, male off", false, false, false, {.talk_male = false}, false, true},
      {"female text voice, female off", false, false, false, {.talk_female = false}, false, false},
      {"text voice, voice master 0", false, false, false, {.voice = 0}, false, false},
      {"text voice to skip", false, false, true, {}, false, false},
      {"raw voice, all off",
       true,
       false,
       false,
       {.voice = 0, .talk_male = false, .talk_female = false},
       false,
       true},
      {"replay to skip", true, false, true, {}, false, false},
      {"while skipping", true, false, false, {}, true, false},
  };
  // Text voices follow the voice master and the male or female switch; a replay ignores them; the
  // skip flag or the door's skipping stops either kind. In every case the earlier voice stops,
  // even when the new one does not play.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChannelRig r;
    voice_play(r.env, "v1", false, true, false, false);
    const uint32_t before = r.id(Family::kVoice);
    ASSERT_NE(before, 0u);
    r.door.m = c.m;
    r.door.skip = c.skipping;
    voice_play(r.env, "v2", false, c.replay, c.male, c.skip);
    EXPECT_EQ(family_status(r.env, Family::kVoice) == 1, c.plays);
    EXPECT_EQ(stream_status(r.rig.sound, before), 0) << "the voice before stops";
  }
}

TEST(SoundChannels, SoundNameOnlyWhileTheFirstPassPlays) {
  ChannelRig r;
  sound_play(r.env, Family::kSound2, "se", "", false);
  EXPECT_EQ(sound_name(r.env, Family::kSound2), "se.wav");
  sound_play(r.env, Family::kSound2, "se", "other", true);
  EXPECT_EQ(sound_name(r.env, Family::kSound2), "");
  EXPECT_EQ(r.file(r.id(Family::kSound2)), "se.wav|other.wav|loop");

  sound_play(r.env, Family::kSound3, "short", "", true);
  EXPECT_EQ(sound_name(r.env, Family::kSound3), "short.wav");
  // Up to 100 steps of 50 ms of mixing, five seconds in all, for the status to leave 1; a short
  // file is ended long before.
  for (int i = 0; i < 100 && r.status(Family::kSound3) == 1; ++i) r.rig.run_ms(50);
  EXPECT_EQ(r.status(Family::kSound3), -1);
  EXPECT_EQ(sound_name(r.env, Family::kSound3), "");

  // A missing file: reported with the family's name, nothing plays, no name.
  sound_play(r.env, Family::kSound4, "se", "gone", true);
  EXPECT_EQ(r.door.reports, std::vector<std::string>{"sound4 : ファイル[gone]が存在しません"});
  EXPECT_EQ(r.status(Family::kSound4), 0);
}

TEST(SoundChannels, SkippingStopsFadeOutsAndEndsWaits) {
  ChannelRig r;
  music_play(r.env, "bgm", "", true);
  sound_play(r.env, Family::kSound1, "se", "", true);
  channel_play(r.env, ChannelKind::kVoice, 0, "v1", true);
  channel_play(r.env, ChannelKind::kSound, 19, "se", true);
  r.rig.run_ms(100);
  EXPECT_TRUE(family_busy(r.env, Family::kMusic));
  EXPECT_TRUE(channel_busy(r.env, ChannelKind::kVoice, 0));

  // While skipping, a 5000 ms fade-out stops the stream at once, and for music also clears the
  // remembered name.
  r.door.skip = true;
  const uint32_t music = r.id(Family::kMusic);
  family_fadeout(r.env, Family::kMusic, 5000);
  EXPECT_EQ(stream_status(r.rig.sound, music), 0);
  EXPECT_EQ(family(r.channels, Family::kMusic).name, "");
  const uint32_t se = table(r.channels, ChannelKind::kSound).entries[19].id;
  channel_fadeout(r.env, ChannelKind::kSound, 19, 5000);
  EXPECT_EQ(stream_status(r.rig.sound, se), 0);

  const uint32_t effect = r.id(Family::kSound1);
  // While skipping, the busy query itself stops the looping effect, as the stream status on the
  // next line shows; the voice channel query does the same.
  EXPECT_FALSE(family_busy(r.env, Family::kSound1));
  EXPECT_EQ(stream_status(r.rig.sound, effect), 0);
  EXPECT_FALSE(channel_busy(r.env, ChannelKind::kVoice, 0));
  EXPECT_EQ(channel_status(r.env, ChannelKind::kVoice, 0), 0);

  // Numbered voices still play while skipping.
  channel_play(r.env, ChannelKind::kVoice, 1, "v1", false);
  EXPECT_EQ(channel_status(r.env, ChannelKind::kVoice, 1), 1);
}

TEST(SoundChannels, MasterVolumesReachMusicVoiceAndSoundOnly) {
  ChannelRig r;
  music_play(r.env, "bgm", "", true);
  family_volume(r.env, Family::kMusic, 500);
  voice_play(r.env, "v1", true, true, false, false);
  sound_play(r.env, Family::kSound1, "se", "", true);
  sound_play(r.env, Family::kSound2, "se", "", true);
  channel_play(r.env, ChannelKind::kVoice, 2, "v1", true);
  r.door.m = {.music = 200, .voice = 300, .sound = 400};
  // Only music, the voice family and sound1 follow the masters: music 500 × 200 / 1000 = 100,
  // voice 300, sound1 400; sound2 and numbered voice channel 2 stay at the script's 1000.
  channels_masters_changed(r.env);
  EXPECT_EQ(r.volume(r.id(Family::kMusic)), 100);
  EXPECT_EQ(r.volume(r.id(Family::kVoice)), 300);
  EXPECT_EQ(r.volume(r.id(Family::kSound1)), 400);
  EXPECT_EQ(r.volume(r.id(Family::kSound2)), 1000);
  EXPECT_EQ(r.volume(table(r.channels, ChannelKind::kVoice).entries[2].id), 1000);
}

TEST(SoundChannels, SwitchesConfirmedStartAndStop) {
  ChannelRig r;
  music_play(r.env, "bgm", "other", true);
  for (const Family f : {Family::kSound1, Family::kSound2, Family::kSound3, Family::kSound4}) {
    sound_play(r.env, f, "se", "", true);
  }
  channel_play(r.env, ChannelKind::kSound, 5, "se", true);
  r.door.m.play_music = false;
  r.door.m.play_sound = false;
  // The switches stop music and all four sound families, but the numbered sound channel 5 plays
  // on.
  channels_settings_applied(r.env);
  for (const Family f :
       {Family::kMusic, Family::kSound1, Family::kSound2, Family::kSound3, Family::kSound4}) {
    EXPECT_EQ(r.status(f), 0) << family_info(f).name;
  }
  EXPECT_EQ(channel_status(r.env, ChannelKind::kSound, 5), 1);

  // Music switched on again starts from its beginning, its loop part and volume as remembered.
  r.door.m.play_music = true;
  r.door.m.music = 700;
  // Restarting gives a new stream at 700 × 1000 / 1000 = 700; applying unchanged settings again,
  // below, keeps that stream.
  channels_settings_applied(r.env);
  EXPECT_EQ(r.file(r.id(Family::kMusic)), "bgm.wav|other.wav|loop");
  EXPECT_EQ(r.volume(r.id(Family::kMusic)), 700);
  const uint32_t again = r.id(Family::kMusic);
  channels_settings_applied(r.env);
  EXPECT_EQ(r.id(Family::kMusic), again);

  // Music that is off is remembered but does not start.
  r.door.m.music = 0;
  // With the music master at 0 the name is remembered but no stream starts.
  music_play(r.env, "other", "", false);
  EXPECT_EQ(r.status(Family::kMusic), 0);
  EXPECT_EQ(family(r.channels, Family::kMusic).name, "other.wav");
}

TEST(SoundChannels, ResetForgetsEverything) {
  ChannelRig r;
  music_play(r.env, "bgm", "", true);
  music_push(r.channels);
  family_volume(r.env, Family::kSound3, 10);
  channel_play(r.env, ChannelKind::kVoice, 4, "v1", true);
  channel_volume(r.env, ChannelKind::kVoice, 4, 20);
  const uint32_t music = r.id(Family::kMusic);
  // Streams are stopped and removed, names and the pushed music cleared, and family and table
  // volumes back to 1000.
  channels_reset(r.env);
  EXPECT_EQ(stream_status(r.rig.sound, music), 0);
  EXPECT_TRUE(r.rig.sound.streams.empty());
  EXPECT_EQ(r.id(Family::kMusic), 0u);
  EXPECT_EQ(family(r.channels, Family::kMusic).name, "");
  EXPECT_EQ(r.channels.pushed.name, "");
  EXPECT_EQ(family(r.channels, Family::kSound3).volume, 1000);
  EXPECT_EQ(table(r.channels, ChannelKind::kVoice).entries[4].name, "");
  EXPECT_EQ(table(r.channels, ChannelKind::kVoice).volume, 1000);
}

TEST(SoundChannels, TheMixFollowsTheVolumes) {
  ChannelRig r;
  r.door.m.music = 500;
  music_play(r.env, "bgm", "", true);
  r.rig.run_ms(600);
  const std::vector<int16_t> mix = r.rig.device().captured();
  // More than a quarter second of stereo samples must have been mixed before reading the level.
  ASSERT_GT(mix.size(), 2u * 44100 / 4);
  // A level of 1000 at half volume (-6.02 dB) is heard at 500.
  EXPECT_NEAR(mix[mix.size() - 2], 500, 2);
  r.door.m.music = 100;
  channels_masters_changed(r.env);
  r.rig.run_ms(300);
  const std::vector<int16_t> later = r.rig.device().captured();
  // After channels_masters_changed and 300 ms more, level 1000 at master 100 is heard at 100.
  EXPECT_NEAR(later[later.size() - 2], 100, 2);
}

}  // namespace
}  // namespace vostel::test
