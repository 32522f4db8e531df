/*
 * Keeps the script-visible state of every family and numbered channel in SoundChannels and drives
 * the streams through SoundSystem. Master settings, skipping and missing-file reports come from
 * ChannelDoor. Every start reads the stream's volume from master and script volume and then
 * restores the script volume to 1000. Names are kept apart from stream ids, so music can be
 * remembered while switched off and restarted by channels_settings_applied.
 */
#include "sound/channels.h"

#include <algorithm>
#include <climits>

#include "common/encoding.h"
#include "common/sjis.h"
#include "sound/audio_find.h"

namespace vostel {
namespace {

// Indexed by the Family enum's order; sound2 to sound4 share the sound master.
constexpr FamilyInfo kFamilies[kFamilyCount] = {
    {"music", MasterKind::kMusic},  {"voice", MasterKind::kVoice},  {"sound", MasterKind::kSound},
    {"sound2", MasterKind::kSound}, {"sound3", MasterKind::kSound}, {"sound4", MasterKind::kSound},
};

// Indexed by the ChannelKind enum's order; the numbered voice channels open by the female-voice
// gate alone.
constexpr ChannelInfo kChannels[] = {
    {"voice_ch", MasterKind::kVoice, Gate::kFemaleVoice},
    {"sound_ch", MasterKind::kSound, Gate::kSound},
};

constexpr Family kSoundFamilies[] = {Family::kSound1, Family::kSound2, Family::kSound3,
                                     Family::kSound4};

// The file of a script name; false after the report "<prefix> : ファイル[name]が存在しません".
bool find_file(ChannelEnv& env, const char* prefix, std::string_view name, std::string& file) {
  if (audio_file_find(env.sound.host, name, file)) return true;
  env.door.missing_file(prefix + sjis(" : ファイル[") + std::string(name) +
                        sjis("]が存在しません"));
  return false;
}

// Clears the id so that later calls on this family or channel no longer address the stopped
// stream.
void stop(ChannelEnv& env, uint32_t& id) {
  stream_stop(env.sound, id);
  id = 0;
}

int32_t master_of(ChannelEnv& env, MasterKind kind) {
  return master_volume(env.door.masters(), kind);
}

int32_t start_volume(ChannelEnv& env, Family f) {
  // For example, master 800 and script 500 start the stream at 800 x 500 / 1000 = 400.
  return scaled_volume(master_of(env, family_info(f).master), family(env.channels, f).volume);
}

bool open(ChannelEnv& env, Gate gate) { return gate_open(env.door.masters(), gate); }

// The fade-out of the built-ins: at once while skipping.
void fade_out(ChannelEnv& env, uint32_t& id, int32_t duration) {
  // The id is cleared at once, so the fading stream runs on but the family or channel no longer
  // owns it.
  stream_fade_out(env.sound, id, 0, env.door.skipping() ? 0 : duration);
  id = 0;
}

void forget_music(FamilyState& music) {
  music.name.clear();
  music.loop_name.clear();
}

bool busy(ChannelEnv& env, uint32_t& id) {
  if (env.door.skipping()) {
    stop(env, id);
    return false;
  }
  // Status 1 is taken as the first pass still playing.
  return stream_status(env.sound, id) == 1;
}

ChannelEntry& entry(ChannelEnv& env, ChannelKind kind, int32_t ch) {
  return table(env.channels, kind).entries[static_cast<size_t>(ch)];
}

int32_t channel_start_volume(ChannelEnv& env, ChannelKind kind) {
  return scaled_volume(master_of(env, channel_info(kind).master), table(env.channels, kind).volume);
}

}  // namespace

int32_t master_volume(const Masters& m, MasterKind kind) {
  switch (kind) {
    case MasterKind::kMusic:
      return m.music;
    case MasterKind::kVoice:
      return m.voice;
    case MasterKind::kSound:
      // kSound falls out of the switch, so every kind returns a value.
      break;
  }
  return m.sound;
}

bool gate_open(const Masters& m, Gate gate) {
  switch (gate) {
    case Gate::kMusic:
      return m.music != 0 && m.play_music;
    case Gate::kSound:
      return m.sound != 0 && m.play_sound;
    case Gate::kMaleVoice:
      return m.voice != 0 && m.talk_male;
    case Gate::kFemaleVoice:
      break;
  }
  return m.voice != 0 && m.talk_female;
}

int32_t scaled_volume(int32_t master, int32_t script) {
  // The product is taken in 64 bits, so even INT32_MAX x INT32_MAX cannot overflow before the
  // clamp; master 1000 with script 2000 gives 2000.
  const int64_t v = int64_t{master} * script / 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

const FamilyInfo& family_info(Family f) { return kFamilies[static_cast<size_t>(f)]; }
const ChannelInfo& channel_info(ChannelKind kind) { return kChannels[static_cast<size_t>(kind)]; }

FamilyState& family(SoundChannels& channels, Family f) {
  return channels.families[static_cast<size_t>(f)];
}

ChannelTable& table(SoundChannels& channels, ChannelKind kind) {
  return channels.tables[static_cast<size_t>(kind)];
}

// ---- Families ----

void music_play(ChannelEnv& env, std::string_view name, std::string_view loop_name, bool loop) {
  FamilyState& music = family(env.channels, Family::kMusic);
  std::string file;
  std::string loop_file;
  // Both lookups come before any state changes, so a missing intro or loop file leaves the current
  // music untouched.
  if (!find_file(env, "music", name, file)) return;
  if (!loop_name.empty() && !find_file(env, "music", loop_name, loop_file)) return;
  // The loop flag is not compared, so the same files with a different flag keep playing unchanged.
  if (stream_status(env.sound, music.id) != 0 && sjis_equal_nocase(file, music.name) &&
      sjis_equal_nocase(loop_file, music.loop_name)) {
    return;
  }
  // The names are stored even when the music gate is closed, which lets channels_settings_applied
  // start this music later.
  music.name = file;
  music.loop_name = loop_file;
  music.loop = loop;
  stop(env, music.id);
  if (open(env, Gate::kMusic)) {
    music.id = stream_start(env.sound, file, loop_file, start_volume(env, Family::kMusic), loop);
  }
  // Resetting after the start means a volume set before this call applied to this start only.
  music.volume = 1000;
}

void music_push(SoundChannels& channels) {
  const FamilyState& music = family(channels, Family::kMusic);
  channels.pushed = {music.name, music.loop_name, music.loop};
}

void music_pop(ChannelEnv& env) {
  const FamilyState& music = family(env.channels, Family::kMusic);
  const MusicSlot pushed = env.channels.pushed;
  // Unlike music_play, the loop flag counts here, so a pop that differs only in it restarts the
  // music.
  if (sjis_equal_nocase(pushed.name, music.name) &&
      sjis_equal_nocase(pushed.loop_name, music.loop_name) && pushed.loop == music.loop) {
    return;
  }
  if (pushed.name.empty()) {
    family_stop(env, Family::kMusic);
  } else {
    music_play(env, pushed.name, pushed.loop_name, pushed.loop);
  }
}

void family_stop(ChannelEnv& env, Family f) {
  FamilyState& s = family(env.channels, f);
  stop(env, s.id);
  if (f == Family::kMusic) forget_music(s);
  s.volume = 1000;
}

void family_volume(ChannelEnv& env, Family f, int32_t volume) {
  FamilyState& s = family(env.channels, f);
  s.volume = volume;
  // Only the family's current stream follows the new volume; the next start resets it to 1000.
  stream_set_volume(env.sound, s.id, start_volume(env, f));
}

void family_fade(ChannelEnv& env, Family f, int32_t volume, int32_t duration) {
  // A fade leaves the family's script volume as it was.
  stream_fade(env.sound, family(env.channels, f).id,
              scaled_volume(master_of(env, family_info(f).master), volume), duration);
}

void family_fadeout(ChannelEnv& env, Family f, int32_t duration) {
  FamilyState& s = family(env.channels, f);
  fade_out(env, s.id, duration);
  if (f == Family::kMusic) forget_music(s);
  s.volume = 1000;
}

int family_status(ChannelEnv& env, Family f) {
  return stream_status(env.sound, family(env.channels, f).id);
}

bool family_busy(ChannelEnv& env, Family f) { return busy(env, family(env.channels, f).id); }

void voice_play(ChannelEnv& env, std::string_view name, bool loop, bool replay, bool male,
                bool skip) {
  bool play = !skip;
  // A replayed voice ignores the gates. A skipped voice never plays, but its file is still looked
  // up and reported when missing.
  if (!replay && !skip) play = open(env, male ? Gate::kMaleVoice : Gate::kFemaleVoice);
  FamilyState& voice = family(env.channels, Family::kVoice);
  stop(env, voice.id);
  std::string file;
  if (find_file(env, "voice", name, file) && play && !env.door.skipping()) {
    voice.id = stream_start(env.sound, file, "", start_volume(env, Family::kVoice), loop);
  }
  voice.volume = 1000;
}

void sound_play(ChannelEnv& env, Family f, std::string_view name, std::string_view loop_name,
                bool loop) {
  FamilyState& s = family(env.channels, f);
  const char* prefix = family_info(f).name;
  stop(env, s.id);
  // Cleared before the lookup, so sound_name is empty after a failed start. An intro+loop pair
  // never stores a name.
  s.name.clear();
  std::string file;
  std::string loop_file;
  if (!find_file(env, prefix, name, file)) return;
  if (loop_name.empty()) {
    s.name = file;
  } else if (!find_file(env, prefix, loop_name, loop_file)) {
    return;
  }
  if (open(env, Gate::kSound)) {
    s.id = stream_start(env.sound, file, loop_file, start_volume(env, f), loop);
  }
  s.volume = 1000;
}

std::string sound_name(ChannelEnv& env, Family f) {
  const FamilyState& s = family(env.channels, f);
  return stream_status(env.sound, s.id) > 0 ? s.name : std::string();
}

// ---- Numbered channels ----

bool channel_valid(int32_t ch) { return ch >= 0 && ch < kChannelCount; }

void channel_play(ChannelEnv& env, ChannelKind kind, int32_t ch, std::string_view name, bool loop) {
  const ChannelInfo& info = channel_info(kind);
  ChannelEntry& c = entry(env, kind, ch);
  stop(env, c.id);
  // The name is kept even when the file turns out to be missing.
  c.name = std::string(sjis_cut(name, kChannelNameMax));
  std::string file;
  if (find_file(env, info.name, name, file) && open(env, info.gate)) {
    c.id = stream_start(env.sound, file, "", channel_start_volume(env, kind), loop);
  }
  // The table's volume is shared, so a start on any channel resets it for all twenty.
  table(env.channels, kind).volume = 1000;
}

void channel_stop(ChannelEnv& env, ChannelKind kind, int32_t ch) {
  stop(env, entry(env, kind, ch).id);
  table(env.channels, kind).volume = 1000;
}

void channel_volume(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t volume) {
  table(env.channels, kind).volume = volume;
  // The table's volume changes for every channel, but only this channel's current stream is
  // updated at once.
  stream_set_volume(env.sound, entry(env, kind, ch).id, channel_start_volume(env, kind));
}

void channel_fade(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t volume, int32_t duration) {
  stream_fade(env.sound, entry(env, kind, ch).id,
              scaled_volume(master_of(env, channel_info(kind).master), volume), duration);
}

void channel_fadeout(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t duration) {
  fade_out(env, entry(env, kind, ch).id, duration);
  table(env.channels, kind).volume = 1000;
}

int channel_status(ChannelEnv& env, ChannelKind kind, int32_t ch) {
  return stream_status(env.sound, entry(env, kind, ch).id);
}

bool channel_busy(ChannelEnv& env, ChannelKind kind, int32_t ch) {
  return busy(env, entry(env, kind, ch).id);
}

// ---- For the rest of the engine ----

void channels_reset(ChannelEnv& env) {
  // Streams are stopped before the ids are forgotten, so no stream is left running without an
  // owner.
  stream_stop_all(env.sound);
  SoundChannels& c = env.channels;
  c.families = {};
  c.pushed = {};
  c.tables = {};
}

void channels_masters_changed(ChannelEnv& env) {
  // Only sound1 among the sound families follows; streams of the other families keep the volume
  // they started with.
  for (const Family f : {Family::kMusic, Family::kVoice, Family::kSound1}) {
    stream_set_volume(env.sound, family(env.channels, f).id, start_volume(env, f));
  }
}

void channels_settings_applied(ChannelEnv& env) {
  FamilyState& music = family(env.channels, Family::kMusic);
  const bool playing = stream_status(env.sound, music.id) != 0;
  if (open(env, Gate::kMusic)) {
    // Restarts from the resolved files remembered by music_play, only when nothing plays now.
    if (!playing && !music.name.empty()) {
      music.id = stream_start(env.sound, music.name, music.loop_name,
                              start_volume(env, Family::kMusic), music.loop);
    }
  } else if (playing) {
    stop(env, music.id);
  }
  if (!open(env, Gate::kSound)) {
    // Only the streams stop; the families' names stay as they were.
    for (const Family f : kSoundFamilies) stop(env, family(env.channels, f).id);
  }
}

}  // namespace vostel
