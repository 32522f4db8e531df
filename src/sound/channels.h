// The script's sound channels: six families that each hold one stream (music, voice and the four
// sound-effect families), two tables of twenty numbered channels (voices and sound effects), the
// two flags of the voices cued from the message text, and the gates and volumes that the user's
// master settings put over all of them. Every stream starts at master x script volume / 1000, and
// a start gives the family (or table) its full script volume back, so that a volume set before a
// start applies to that start only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sound/streams.h"

namespace vostel {

// ---- The user's master settings ----
struct Masters {
  int32_t music = 1000;
  int32_t voice = 1000;
  int32_t sound = 1000;
  bool talk_male = true;
  bool talk_female = true;
  bool play_music = true;
  bool play_sound = true;
};

enum class MasterKind : uint8_t { kMusic, kVoice, kSound };
enum class Gate : uint8_t { kMusic, kSound, kMaleVoice, kFemaleVoice };

int32_t master_volume(const Masters& m, MasterKind kind);
// A gate is open when its master volume is not 0 and its switch is on.
bool gate_open(const Masters& m, Gate gate);
// master x script / 1000, without overflow for any values a script may set.
int32_t scaled_volume(int32_t master, int32_t script);

// ---- The families and tables ----
enum class Family : uint8_t { kMusic, kVoice, kSound1, kSound2, kSound3, kSound4 };
inline constexpr size_t kFamilyCount = 6;
enum class ChannelKind : uint8_t { kVoice, kSound };
inline constexpr int32_t kChannelCount = 20;
// Names are kept as the engine's fixed buffers held them.
inline constexpr size_t kChannelNameMax = 259;

struct FamilyInfo {
  const char* name;  // the built-ins' prefix, also the prefix of the family's messages
  MasterKind master;
};
const FamilyInfo& family_info(Family family);

struct ChannelInfo {
  const char* name;  // "voice_ch", "sound_ch"
  MasterKind master;
  Gate gate;
};
const ChannelInfo& channel_info(ChannelKind kind);

struct FamilyState {
  uint32_t id = 0;
  int32_t volume = 1000;
  // Music: the resolved intro (or single) file and loop file. Voice: the name last given, as
  // written. Sound: the resolved single file, empty for an intro+loop pair.
  std::string name;
  std::string loop_name;
  bool loop = false;  // music only
};

struct MusicSlot {
  std::string name;
  std::string loop_name;
  bool loop = false;
};

struct ChannelEntry {
  uint32_t id = 0;
  std::string name;  // as written, cut to kChannelNameMax bytes
};

struct ChannelTable {
  std::array<ChannelEntry, kChannelCount> entries;
  int32_t volume = 1000;  // shared by the table's channels
};

struct SoundChannels {
  std::array<FamilyState, kFamilyCount> families;
  MusicSlot pushed;
  std::array<ChannelTable, 2> tables;
  bool next_male = false;  // the next text voice is a male one
  bool next_skip = false;  // the next text voice is not played
};

FamilyState& family(SoundChannels& channels, Family f);
ChannelTable& table(SoundChannels& channels, ChannelKind kind);

// What the channels ask of the engine around them: the master settings as they are now, whether
// the player is skipping, and the report of a missing file (Shift-JIS).
class ChannelDoor {
 public:
  virtual ~ChannelDoor() = default;
  virtual Masters masters() = 0;
  virtual bool skipping() = 0;
  virtual void missing_file(std::string_view message) = 0;
};

struct ChannelEnv {
  SoundChannels& channels;
  SoundSystem& sound;
  ChannelDoor& door;
};

// ---- Families ----
// Starts music unless the same files already play (names compared without regard to case; a
// missing file is reported and leaves the music playing). Music that is switched off is only
// remembered.
void music_play(ChannelEnv& env, std::string_view name, std::string_view loop_name, bool loop);
void music_push(SoundChannels& channels);
// Nothing when the pushed music is the current one; otherwise the pushed music, or silence.
void music_pop(ChannelEnv& env);

// Stops the family's stream (music also forgets its files); full script volume again.
void family_stop(ChannelEnv& env, Family f);
void family_volume(ChannelEnv& env, Family f, int32_t volume);
void family_fade(ChannelEnv& env, Family f, int32_t volume, int32_t duration);
// Fades out (at once while skipping) and lets go of the stream; music forgets its files.
void family_fadeout(ChannelEnv& env, Family f, int32_t duration);
int family_status(ChannelEnv& env, Family f);
// A wait's turn: true while the first pass still plays. While skipping the stream is stopped and
// the wait is over.
bool family_busy(ChannelEnv& env, Family f);

// Plays a voice: a replayed one unless `skip`, a text voice by the gate of its gender unless
// `skip`; the voice before it stops in any case, and nothing starts while skipping.
void voice_play(ChannelEnv& env, std::string_view name, bool loop, bool replay, bool male,
                bool skip);
// Starts a sound-effect family (the stream before it stopped), with `loop_name` as loop part
// when it is not empty.
void sound_play(ChannelEnv& env, Family f, std::string_view name, std::string_view loop_name,
                bool loop);
// The file of a sound that plays its first pass, else empty.
std::string sound_name(ChannelEnv& env, Family f);

// ---- Numbered channels (the caller checks the number with channel_valid) ----
bool channel_valid(int32_t ch);
void channel_play(ChannelEnv& env, ChannelKind kind, int32_t ch, std::string_view name, bool loop);
void channel_stop(ChannelEnv& env, ChannelKind kind, int32_t ch);
void channel_volume(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t volume);
void channel_fade(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t volume, int32_t duration);
void channel_fadeout(ChannelEnv& env, ChannelKind kind, int32_t ch, int32_t duration);
int channel_status(ChannelEnv& env, ChannelKind kind, int32_t ch);
bool channel_busy(ChannelEnv& env, ChannelKind kind, int32_t ch);

// ---- For the rest of the engine ----
// Every stream stopped and everything forgotten: ids, names, the pushed music, script volumes.
void channels_reset(ChannelEnv& env);
// Music, voice and sound (not sound2..4, not the channels) follow new master volumes.
void channels_masters_changed(ChannelEnv& env);
// After the user's settings were confirmed: music switched on starts the remembered music again,
// music switched off stops, sound effects switched off stop the four families.
void channels_settings_applied(ChannelEnv& env);

}  // namespace vostel
