/*
 * Defines the script built-ins for music, voice, four sound-effect families and two numbered
 * channel tables, and lists them in `kRows` for the interpreter. Most built-ins build an
 * `EngineChannels` on the stack and forward to the channel functions. The families and tables are
 * template instances that macros bind to names, so each row refers to one instance. Some built-ins
 * first call `device_ready`, which tries `device_open`, and do nothing without a device. Wait
 * built-ins answer false while busy and keep a deadline in the call frame, so the interpreter
 * calls them again.
 */
#include "sound/sound_builtins.h"

#include <string>

#include "common/encoding.h"
#include "common/sjis.h"
#include "script/builtin_rows.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/skip.h"
#include "script/thread_builtins.h"
#include "shell/engine.h"
#include "sound/audio_find.h"
#include "sound/engine_channels.h"
#include "sound/engine_sound.h"
#include "text/engine_console.h"

namespace vostel {
namespace {

// A script text as the engine's name buffers take it: up to its first zero.
std::string_view name_arg(std::string_view text) { return sjis_c_text(text); }

// The built-ins that need the device do nothing without it.
bool device_ready(Engine& e) { return device_open(sound_system(e)) == 0; }

// The frame's `wait_until` is what carries state from one call of a waiting built-in to the next.
CallFrame& frame(Engine& e) { return e.interp.thread->frame(); }

// A wait's answer: "not yet", to look again in 10 ms, or done with 0.
bool wait_answer(Engine& e, bool busy) {
  CallFrame& f = frame(e);
  if (busy) {
    // For example, a frame time of 1000 gives 1010. A sum that wraps to exactly 0 would read as
    // not waiting, hence the 1.
    f.wait_until = static_cast<int32_t>(frame_time(e) + 10);
    if (f.wait_until == 0) f.wait_until = 1;  // 0 is "not waiting"
    return false;
  }
  f.wait_until = 0;
  // When done, the frame is cleared first so that a later wait in the same frame starts afresh.
  return return_int(e, 0);
}

// ---- The six families ----

template <Family F>
void family_stop_builtin(Engine& e) {
  EngineChannels c(e);
  family_stop(c.env(), F);
}

template <Family F>
void family_vol_builtin(Engine& e, int32_t volume) {
  // Since `F` is fixed at compile time, only the voice family needs the device to set a volume;
  // the other families skip the check.
  if (F == Family::kVoice && !device_ready(e)) return;
  EngineChannels c(e);
  family_volume(c.env(), F, volume);
}

template <Family F>
void family_fade_builtin(Engine& e, int32_t volume, int32_t duration) {
  EngineChannels c(e);
  family_fade(c.env(), F, volume, duration);
}

template <Family F>
void family_fadeout_builtin(Engine& e, int32_t duration) {
  EngineChannels c(e);
  family_fadeout(c.env(), F, duration);
}

template <Family F>
int32_t family_stat_builtin(Engine& e) {
  // Without a device, voice status reads 0, while the other families ask the channels.
  if (F == Family::kVoice && !device_ready(e)) return 0;
  EngineChannels c(e);
  return family_status(c.env(), F);
}

template <Family F>
bool family_wait_builtin(Engine& e, const BuiltinCall&) {
  EngineChannels c(e);
  // Busy is asked afresh on each call, so a stream stopped elsewhere ends the wait at the next
  // look.
  return wait_answer(e, family_busy(c.env(), F));
}

// ---- The sound-effect families ----

template <Family F>
void sound_builtin(Engine& e, std::string_view name, int32_t loop) {
  if (!device_ready(e)) return;
  EngineChannels c(e);
  // The loop part is empty here, and the script's loop flag becomes a boolean by `!= 0`.
  sound_play(c.env(), F, name_arg(name), "", loop != 0);
}

template <Family F>
void sound_with_loop_builtin(Engine& e, std::string_view name, std::string_view loop_name) {
  if (!device_ready(e)) return;
  EngineChannels c(e);
  // Giving a loop part always loops, whatever the script passed.
  sound_play(c.env(), F, name_arg(name), name_arg(loop_name), true);
}

template <Family F>
std::string sound_get_name_builtin(Engine& e) {
  EngineChannels c(e);
  return sound_name(c.env(), F);
}

// ---- The numbered channels ----

// True when `ch` names a channel; otherwise the report "<built-in> : chは0～19です".
bool channel_checked(Engine& e, ChannelKind kind, const char* suffix, int32_t ch) {
  if (channel_valid(ch)) return true;
  // The report is named by the table's `channel_info` name plus the built-in's suffix, and the
  // `%d` becomes `kChannelCount - 1`.
  const std::string format =
      channel_info(kind).name + std::string(suffix) + sjis(" : chは0～%dです");
  script_errorf(e, format.c_str(), kChannelCount - 1);
  return false;
}

template <ChannelKind K>
void ch_builtin(Engine& e, int32_t ch, std::string_view name, int32_t loop) {
  // The device is checked first, so without a device an out-of-range channel is never reported.
  if (!device_ready(e) || !channel_checked(e, K, "", ch)) return;
  EngineChannels c(e);
  channel_play(c.env(), K, ch, name_arg(name), loop != 0);
}

template <ChannelKind K>
void ch_stop_builtin(Engine& e, int32_t ch) {
  // Stop, fade, fadeout, wait and get_fn need no device, only a valid channel.
  if (!channel_checked(e, K, "_stop", ch)) return;
  EngineChannels c(e);
  channel_stop(c.env(), K, ch);
}

template <ChannelKind K>
void ch_vol_builtin(Engine& e, int32_t ch, int32_t volume) {
  if (!device_ready(e) || !channel_checked(e, K, "_vol", ch)) return;
  EngineChannels c(e);
  channel_volume(c.env(), K, ch, volume);
}

template <ChannelKind K>
void ch_fade_builtin(Engine& e, int32_t ch, int32_t volume, int32_t duration) {
  if (!channel_checked(e, K, "_fade", ch)) return;
  EngineChannels c(e);
  channel_fade(c.env(), K, ch, volume, duration);
}

template <ChannelKind K>
void ch_fadeout_builtin(Engine& e, int32_t ch, int32_t duration) {
  if (!channel_checked(e, K, "_fadeout", ch)) return;
  EngineChannels c(e);
  channel_fadeout(c.env(), K, ch, duration);
}

template <ChannelKind K>
int32_t ch_stat_builtin(Engine& e, int32_t ch) {
  if (!device_ready(e) || !channel_checked(e, K, "_stat", ch)) return 0;
  EngineChannels c(e);
  return channel_status(c.env(), K, ch);
}

template <ChannelKind K>
bool ch_wait_builtin(Engine& e, const BuiltinCall&) {
  const int32_t ch = builtin_int(e, 1);
  // An invalid channel is reported, and the wait then finishes at once with 0 instead of waiting.
  if (!channel_checked(e, K, "_wait", ch)) return wait_answer(e, false);
  EngineChannels c(e);
  return wait_answer(e, channel_busy(c.env(), K, ch));
}

template <ChannelKind K>
std::string ch_get_fn_builtin(Engine& e, int32_t ch) {
  if (!channel_checked(e, K, "_get_fn", ch)) return {};
  // The name is read straight from the table without building an `EngineChannels`.
  // `channel_checked` has already rejected a bad `ch`.
  return table(sound_channels(e), K).entries[static_cast<size_t>(ch)].name;
}

void remember_voice(Engine& e, std::string_view name) {
  // The voice name is stored as soon as the script asks, so `voice_get_name` returns it even
  // before the console plays the voice.
  family(sound_channels(e), Family::kVoice).name = std::string(name);
}

}  // namespace

namespace builtin {

// ---- Music ----

bool music(Engine& e, const BuiltinCall& call) {
  // The name is cut at its first zero byte, and an empty name stops the music instead of playing
  // it.
  const std::string_view name = name_arg(as_text(builtin_arg(e, 1)));
  // With one argument the music loops, and only an explicit 0 turns looping off.
  const bool loop = call.argc < 2 || builtin_int(e, 2) != 0;
  EngineChannels c(e);
  if (name.empty()) {
    family_stop(c.env(), Family::kMusic);
  } else {
    music_play(c.env(), name, "", loop);
  }
  return return_int(e, 0);
}

void music_with_loop(Engine& e, std::string_view name, std::string_view loop_name) {
  EngineChannels c(e);
  // The same empty-name rule applies as for `music`, but this form always loops.
  if (name_arg(name).empty()) {
    family_stop(c.env(), Family::kMusic);
  } else {
    music_play(c.env(), name_arg(name), name_arg(loop_name), true);
  }
}

// Push touches only the channel record, so no `EngineChannels` is needed; pop builds one because
// it may start a stream.
void music_push(Engine& e) { ::vostel::music_push(sound_channels(e)); }

void music_pop(Engine& e) {
  EngineChannels c(e);
  ::vostel::music_pop(c.env());
}

// The deadline of the fade lives in the frame: the first call starts the fade, the later ones
// wait for it to end.
bool music_fadeout_wait(Engine& e, const BuiltinCall&) {
  CallFrame& f = frame(e);
  if (f.wait_until != 0) {
    // Later calls only compare against the stored deadline and do not touch the stream again.
    if (!deadline_passed(frame_time(e), f.wait_until)) return false;
    f.wait_until = 0;
    return return_int(e, 0);
  }
  EngineChannels c(e);
  // While skipping, the duration is forced to 0, so the music stops at once and nothing is waited
  // for.
  const int32_t duration = skipping_now(e) ? 0 : builtin_int(e, 1);
  if (duration != 0) {
    family_fadeout(c.env(), Family::kMusic, duration);
    // For example, a frame time of 5000 and a duration of 1500 give a deadline of 6500, and 0 is
    // avoided as in `wait_answer`.
    f.wait_until = static_cast<int32_t>(frame_time(e)) + duration;
    if (f.wait_until == 0) f.wait_until = 1;
    return false;
  }
  // Stopped where it is; the files stay remembered.
  FamilyState& music = family(c.env().channels, Family::kMusic);
  stream_stop(c.env().sound, music.id);
  // Zeroing the id is enough for the status and wait built-ins to see no music.
  music.id = 0;
  return return_int(e, 0);
}

// Each reference names one template instance, so the `BUILTIN` rows below can list it by a plain
// name.
constexpr auto& music_stop = family_stop_builtin<Family::kMusic>;
constexpr auto& music_vol = family_vol_builtin<Family::kMusic>;
constexpr auto& music_fade = family_fade_builtin<Family::kMusic>;
constexpr auto& music_fadeout = family_fadeout_builtin<Family::kMusic>;
constexpr auto& music_stat = family_stat_builtin<Family::kMusic>;
constexpr auto& music_wait = family_wait_builtin<Family::kMusic>;

// ---- Voice ----

// The console records the voice in its text and plays it from there, with the text-voice flags.
// The loop flag is one digit of that record, so it is written as 0 or 1.
void voice(Engine& e, std::string_view name_text, int32_t loop) {
  if (!device_ready(e)) return;
  const std::string_view name = name_arg(name_text);
  remember_voice(e, name);
  // The record text is "v" and a digit followed by the name; for example, the name a001 with a
  // looping flag gives "v1a001". `voice_text_cue` plays it when the console reaches that record.
  console_record(e, std::string(loop != 0 ? "v1" : "v0") + std::string(name), true);
}

void voice_raw(Engine& e, std::string_view name_text, int32_t loop) {
  if (!device_ready(e)) return;
  const std::string_view name = name_arg(name_text);
  remember_voice(e, name);
  EngineChannels c(e);
  // Replay is set and both flags are passed as false, so this path neither reads nor clears the
  // text-voice flags.
  voice_play(c.env(), name, loop != 0, true, false, false);
}

std::string voice_get_name(Engine& e) { return family(sound_channels(e), Family::kVoice).name; }
// Both flags are consumed by the next `voice_text_cue`, which clears the male flag and resets the
// skip flag.
void voice_next_male(Engine& e) { sound_channels(e).next_male = true; }
void voice_next_skip(Engine& e) { sound_channels(e).next_skip = true; }

constexpr auto& voice_stop = family_stop_builtin<Family::kVoice>;
constexpr auto& voice_vol = family_vol_builtin<Family::kVoice>;
constexpr auto& voice_fade = family_fade_builtin<Family::kVoice>;
constexpr auto& voice_fadeout = family_fadeout_builtin<Family::kVoice>;
constexpr auto& voice_stat = family_stat_builtin<Family::kVoice>;
constexpr auto& voice_wait = family_wait_builtin<Family::kVoice>;

// ---- Sound effects: four families alike ----

#define VOSTEL_SOUND_FAMILY(prefix, f)                             \
  constexpr auto& prefix = sound_builtin<f>;                       \
  constexpr auto& prefix##_with_loop = sound_with_loop_builtin<f>; \
  constexpr auto& prefix##_stop = family_stop_builtin<f>;          \
  constexpr auto& prefix##_vol = family_vol_builtin<f>;            \
  constexpr auto& prefix##_fade = family_fade_builtin<f>;          \
  constexpr auto& prefix##_fadeout = family_fadeout_builtin<f>;    \
  constexpr auto& prefix##_stat = family_stat_builtin<f>;          \
  constexpr auto& prefix##_wait = family_wait_builtin<f>;          \
  constexpr auto& prefix##_get_name = sound_get_name_builtin<f>;
// Each expansion defines nine names for one family: play, with_loop, stop, vol, fade, fadeout,
// stat, wait and get_name.
VOSTEL_SOUND_FAMILY(sound, Family::kSound1)
VOSTEL_SOUND_FAMILY(sound2, Family::kSound2)
VOSTEL_SOUND_FAMILY(sound3, Family::kSound3)
VOSTEL_SOUND_FAMILY(sound4, Family::kSound4)
#undef VOSTEL_SOUND_FAMILY

// ---- Numbered channels: two tables alike ----

#define VOSTEL_CHANNEL_TABLE(prefix, k)                     \
  constexpr auto& prefix = ch_builtin<k>;                   \
  constexpr auto& prefix##_stop = ch_stop_builtin<k>;       \
  constexpr auto& prefix##_vol = ch_vol_builtin<k>;         \
  constexpr auto& prefix##_fade = ch_fade_builtin<k>;       \
  constexpr auto& prefix##_fadeout = ch_fadeout_builtin<k>; \
  constexpr auto& prefix##_stat = ch_stat_builtin<k>;       \
  constexpr auto& prefix##_wait = ch_wait_builtin<k>;       \
  constexpr auto& prefix##_get_fn = ch_get_fn_builtin<k>;
VOSTEL_CHANNEL_TABLE(voice_ch, ChannelKind::kVoice)
VOSTEL_CHANNEL_TABLE(sound_ch, ChannelKind::kSound)
#undef VOSTEL_CHANNEL_TABLE

// ---- Files ----

int32_t audio_exist(Engine& e, std::string_view name) {
  std::string file;
  // The found file name is discarded; only whether a file was found is returned, as 1 or 0.
  return audio_file_find(*e.sound->host, name_arg(name), file) ? 1 : 0;
}

// This gives the same answer as `audio_exist`, under a second name.
int32_t audio_exist_alt(Engine& e, std::string_view name) { return audio_exist(e, name); }

}  // namespace builtin

namespace {

// The row macros must list the same suffixes as the definition macros above, or a row would name
// something undefined.
#define VOSTEL_SOUND_FAMILY_ROWS(prefix)                                                       \
  BUILTIN(prefix), BUILTIN(prefix##_with_loop), BUILTIN(prefix##_stop), BUILTIN(prefix##_vol), \
      BUILTIN(prefix##_fade), BUILTIN(prefix##_fadeout), BUILTIN(prefix##_stat),               \
      BUILTIN(prefix##_wait), BUILTIN(prefix##_get_name)
#define VOSTEL_CHANNEL_TABLE_ROWS(prefix)                                                 \
  BUILTIN(prefix), BUILTIN(prefix##_stop), BUILTIN(prefix##_vol), BUILTIN(prefix##_fade), \
      BUILTIN(prefix##_fadeout), BUILTIN(prefix##_stat), BUILTIN(prefix##_wait),          \
      BUILTIN(prefix##_get_fn)

constexpr BuiltinDef kRows[] = {
    // music
    BUILTIN(music),
    BUILTIN(music_with_loop),
    BUILTIN(music_stop),
    BUILTIN(music_vol),
    BUILTIN(music_fade),
    BUILTIN(music_fadeout),
    BUILTIN(music_fadeout_wait),
    BUILTIN(music_stat),
    BUILTIN(music_wait),
    BUILTIN(music_push),
    BUILTIN(music_pop),
    // voice
    BUILTIN(voice),
    BUILTIN(voice_raw),
    BUILTIN(voice_stop),
    BUILTIN(voice_vol),
    BUILTIN(voice_fade),
    BUILTIN(voice_fadeout),
    BUILTIN(voice_stat),
    BUILTIN(voice_wait),
    BUILTIN(voice_get_name),
    BUILTIN(voice_next_male),
    BUILTIN(voice_next_skip),
    // sound effects
    VOSTEL_SOUND_FAMILY_ROWS(sound),
    VOSTEL_SOUND_FAMILY_ROWS(sound2),
    VOSTEL_SOUND_FAMILY_ROWS(sound3),
    VOSTEL_SOUND_FAMILY_ROWS(sound4),
    // numbered channels
    VOSTEL_CHANNEL_TABLE_ROWS(voice_ch),
    VOSTEL_CHANNEL_TABLE_ROWS(sound_ch),
    // files
    BUILTIN(audio_exist),
    BUILTIN(audio_exist_alt),
};
// The table is checked when the program is compiled, not when it runs.
static_assert(builtin_rows_valid(kRows));

#undef VOSTEL_SOUND_FAMILY_ROWS
#undef VOSTEL_CHANNEL_TABLE_ROWS

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const BuiltinDef> sound_builtins() { return kRows; }

}  // namespace vostel
