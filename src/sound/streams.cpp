/*
 * Keeps the live stream list and runs the sound thread's tick over it. Under the list lock,
 * script-side calls only add entries with lower-cased names and an id, or change their volume,
 * fade and active flag. The tick opens new streams' sources and rings, refills rings from the WAV
 * or Ogg reader, advances fades, and removes inactive streams along with their rings. End and stop
 * times go from none to at-next-write when the data runs out, then to a clock time once all
 * written bytes are in the ring.
 */
#include "sound/streams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "common/encoding.h"
#include "common/sjis.h"
#include "sound/ogg_source.h"
#include "sound/wav_source.h"

namespace vostel {
namespace {

using StreamList = std::list<std::unique_ptr<SoundStream>>;

// stream_stop_all waits this many steps of 50 ms for the sound thread before it frees the
// streams itself.
constexpr int kStopWaitSteps = 100;
constexpr uint32_t kStopWaitMs = 50;
// A time further ahead than this is taken as reached, so that no wrong time keeps a stream.
constexpr int32_t kTimeAheadMax = 79999;

// Id 0 never matches, since stream_start skips it when the counter wraps.
SoundStream* find(SoundSystem& sound, uint32_t id) {
  if (id == 0) return nullptr;
  for (const auto& s : sound.streams) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

// Only an opened stream has a ring to stop and release; the returned iterator lets callers keep
// walking while they erase.
StreamList::iterator remove(SoundSystem& sound, StreamList::iterator it) {
  if ((*it)->buffer != 0) {
    sound.device.buffer_stop((*it)->buffer);
    sound.device.buffer_release((*it)->buffer);
  }
  return sound.streams.erase(it);
}

void remove_all(SoundSystem& sound) {
  for (auto it = sound.streams.begin(); it != sound.streams.end();) it = remove(sound, it);
}

// Compared as a signed difference so the wrap of the millisecond clock is harmless: time 1000 at
// now 1500 gives -500, which counts as reached; a time more than 79999 ms ahead is also treated as
// reached.
bool time_reached(uint32_t time, uint32_t now) {
  const int32_t ahead = static_cast<int32_t>(time - now);
  return ahead < 0 || ahead > kTimeAheadMax;
}

uint8_t silence_byte(const SoundStream& s) { return s.output_format->bits == 8 ? 0x80 : 0; }

void apply_volume(SoundSystem& sound, SoundStream& s) {
  sound.device.buffer_set_volume(s.buffer, volume_to_attenuation(s.volume, 1000));
}

uint32_t bytes_per_second(const WaveFormat& f) {
  if (f.avg_bytes != 0) return f.avg_bytes;
  return std::max<uint32_t>(1, f.rate * f.block_align);
}

// The time at which the bytes queued ahead of the play cursor have been heard.
uint32_t queued_heard_at(const SoundStream& s, uint32_t now) {
  // Bytes from the play cursor to the write offset, modulo the ring: a write offset of 1000 and a
  // play cursor of 351800 give 2000.
  const uint32_t pending = (s.write_offset - s.play_cursor + kRingSize) % kRingSize;
  const uint64_t ms = static_cast<uint64_t>(pending) * 1000 / bytes_per_second(*s.output_format);
  const uint32_t at = now + static_cast<uint32_t>(ms);
  // The two sentinel values cannot serve as times, so a computed time equal to either is moved 2
  // ms later.
  return at == kTimeNone || at == kTimeAtNextWrite ? at + 2 : at;
}

// Carried-over bytes go first. The reader is asked only while no stop time is set and the carry is
// short of n units, WAV first and Ogg when the WAV reader declines. When nothing at all comes
// back, n units of silence are written.
void write_units(SoundSystem& sound, SoundStream& s, int n, uint32_t now) {
  std::vector<uint8_t> data = std::move(s.carry);
  s.carry.clear();
  const size_t want = static_cast<size_t>(n) * static_cast<size_t>(s.output_unit);
  if (s.stop_time == kTimeNone && data.size() < want) {
    std::optional<std::vector<uint8_t>> more = wav_source_read(s, sound.host, n);
    if (!more) more = ogg_source_read(s, n);
    if (more) data.insert(data.end(), more->begin(), more->end());
  }
  if (data.empty()) data.assign(want, silence_byte(s));
  // What does not fit before the unplayed bytes waits for the next refill.
  const uint32_t frame = std::max<uint32_t>(1, s.output_format->block_align);
  const uint32_t queued = (s.write_offset - s.play_cursor + kRingSize) % kRingSize;
  // One frame stays free so the write offset never catches up with the play cursor, which would
  // read as an empty ring; room is then cut to whole frames.
  uint32_t room = kRingSize - queued - frame;
  room -= room % frame;
  if (data.size() > room) {
    s.carry.assign(data.begin() + room, data.end());
    data.resize(room);
  }
  if (!sound.device.buffer_write(s.buffer, s.write_offset, data)) {
    s.active = false;
    return;
  }
  s.write_offset = static_cast<uint32_t>((s.write_offset + data.size()) % kRingSize);
  // The end is heard once everything written, the carried-over bytes too, has played.
  if (!s.carry.empty()) return;
  if (s.end_time == kTimeAtNextWrite) s.end_time = queued_heard_at(s, now);
  if (s.stop_time == kTimeAtNextWrite) s.stop_time = queued_heard_at(s, now);
}

void post_not_found(SoundSystem& sound, const SoundStream& s) {
  std::lock_guard guard(sound.posted_lock);
  sound.posted.push_back(sjis("ファイル[") + s.file_name + sjis("]が発見できませんでした。"));
}

// The first tick of a stream: the source opened, the ring made, primed and started.
bool stream_open(SoundSystem& sound, SoundStream& s, uint32_t now) {
  // -1 means the name is not a WAV file, so the Ogg reader is tried; any other failure, or no
  // output format, fails the open.
  int result = wav_source_open(s, sound.host, s.file_name, false);
  if (result == -1) result = ogg_source_open(s, sound.host);
  if (result != 0 || !s.output_format) return false;
  s.buffer = sound.device.buffer_create(*s.output_format, kRingSize, silence_byte(s));
  if (s.buffer == 0) return false;
  s.play_cursor = 0;
  s.write_offset = 0;
  write_units(sound, s, kInitialUnits, now);
  apply_volume(sound, s);
  sound.device.buffer_play(s.buffer, true);
  return true;
}

void start_fade(SoundSystem& sound, SoundStream& s, int32_t target, int32_t duration,
                bool stop_after) {
  s.fade_start = sound.host.now_ms();
  // Durations below 2 become 1, so run_fade never divides by zero.
  s.fade_duration = duration < 2 ? 1 : duration;
  s.fade_from = s.volume;
  // 64 bits: a target and a volume far apart must not wrap.
  s.fade_delta = static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(target) - s.volume, INT32_MIN, INT32_MAX));
  s.stop_after_fade = stop_after;
}

void run_fade(SoundSystem& sound, SoundStream& s, uint32_t now) {
  // Elapsed time is the absolute signed gap, capped at the duration: from volume 1000 with delta
  // -1000 over 500 ms, 250 ms in gives 250*-1000/500+1000 = 500.
  const int64_t since = std::abs(static_cast<int64_t>(static_cast<int32_t>(now - s.fade_start)));
  const int64_t elapsed = std::min<int64_t>(since, s.fade_duration);
  const int64_t volume = elapsed * s.fade_delta / s.fade_duration + s.fade_from;
  s.volume = static_cast<int32_t>(std::clamp<int64_t>(volume, INT32_MIN, INT32_MAX));
  apply_volume(sound, s);
  if (elapsed == s.fade_duration) {
    s.fade_start = 0;
    if (s.stop_after_fade) s.active = false;
  }
}

// One stream's turn in a tick; false when it is to be removed.
bool stream_turn(SoundSystem& sound, SoundStream& s, uint32_t now) {
  // No ring means this is the stream's first tick: an already stopped stream is dropped unopened,
  // and any failure to open posts the not-found text.
  if (s.buffer == 0) {
    if (!s.active) return false;
    if (!stream_open(sound, s, now)) {
      post_not_found(sound, s);
      return false;
    }
  }
  if (s.volume_changed) {
    apply_volume(sound, s);
    s.volume_changed = false;
  }
  // The cursor is taken only when the device reports one; free space counts from the write offset
  // round to the play cursor.
  if (const std::optional<uint32_t> cursor = sound.device.buffer_position(s.buffer)) {
    s.play_cursor = *cursor;
    const uint32_t free = (s.play_cursor - s.write_offset + kRingSize) % kRingSize;
    if (free >= kRefillThreshold) write_units(sound, s, 1, now);
  }
  if (s.fade_start != 0) run_fade(sound, s, now);
  const auto known = [](uint32_t t) { return t != kTimeNone && t != kTimeAtNextWrite; };
  if (!s.ended && known(s.end_time) && time_reached(s.end_time, now)) s.ended = true;
  if (known(s.stop_time) && time_reached(s.stop_time, now)) s.active = false;
  return s.active;
}

}  // namespace

SoundSystem::SoundSystem(SoundHost& h) : host(h), device(h) {}

SoundSystem::~SoundSystem() {
  worker.reset();
  const std::lock_guard guard(list_lock);
  remove_all(*this);
}

int device_open(SoundSystem& sound) { return sound.device.open(); }

void device_close(SoundSystem& sound) { sound.device.close(); }

uint32_t stream_start(SoundSystem& sound, std::string_view file, std::string_view loop_file,
                      int32_t volume, bool loop) {
  if (device_open(sound) != 0) return 0;
  auto s = std::make_unique<SoundStream>();
  s->volume = volume;
  s->loop = loop;
  s->active = true;
  s->file_name = sjis_to_lower(file);
  s->loop_file_name = sjis_to_lower(loop_file);
  const std::lock_guard guard(sound.list_lock);
  // Ids skip 0 on wrap, so 0 keeps meaning no stream for find and the callers.
  if (++sound.last_id == 0) ++sound.last_id;
  s->id = sound.last_id;
  sound.streams.push_front(std::move(s));
  return sound.last_id;
}

void stream_set_volume(SoundSystem& sound, uint32_t id, int32_t volume) {
  const std::lock_guard guard(sound.list_lock);
  if (SoundStream* s = find(sound, id)) {
    s->volume = volume;
    // The device volume is set on the next tick from this flag, since script-side calls never
    // touch a ring; any running fade is cancelled.
    s->volume_changed = true;
    s->fade_start = 0;
  }
}

void stream_fade(SoundSystem& sound, uint32_t id, int32_t target, int32_t duration) {
  const std::lock_guard guard(sound.list_lock);
  if (SoundStream* s = find(sound, id)) start_fade(sound, *s, target, duration, false);
}

void stream_fade_out(SoundSystem& sound, uint32_t id, int32_t target, int32_t duration) {
  const std::lock_guard guard(sound.list_lock);
  SoundStream* s = find(sound, id);
  if (!s) return;
  // A stream with no ring yet, or a non-positive duration, stops at once instead of fading.
  if (s->buffer == 0 || duration <= 0) {
    s->active = false;
  } else {
    start_fade(sound, *s, target, duration, true);
  }
}

void stream_stop(SoundSystem& sound, uint32_t id) {
  const std::lock_guard guard(sound.list_lock);
  if (SoundStream* s = find(sound, id)) s->active = false;
}

int stream_status(SoundSystem& sound, uint32_t id) {
  const std::lock_guard guard(sound.list_lock);
  const SoundStream* s = find(sound, id);
  if (!s || !s->active) return 0;
  return s->ended ? -1 : 1;
}

void stream_stop_all(SoundSystem& sound) {
  {
    const std::lock_guard guard(sound.list_lock);
    if (!sound.thread_started) {
      sound.thread_started = true;
      sound.worker = sound.host.worker_start(kThreadPeriodMs, [&sound] { stream_tick(sound); });
    }
    for (const auto& s : sound.streams) s->active = false;
    // No tick runs without a device: nobody else would free them.
    if (!sound.device.is_open()) {
      remove_all(sound);
      return;
    }
  }
  // The lock is dropped between checks so the tick can take it and remove the streams; the wait
  // lasts at most 5 s in all.
  for (int step = 0; step < kStopWaitSteps; ++step) {
    {
      const std::lock_guard guard(sound.list_lock);
      if (sound.streams.empty()) return;
    }
    sound.host.sleep_ms(kStopWaitMs);
  }
  // The sound thread did not get to them in time.
  const std::lock_guard guard(sound.list_lock);
  remove_all(sound);
}

void stream_tick(SoundSystem& sound) {
  if (!sound.device.is_open()) return;
  const std::lock_guard list(sound.list_lock);
  if (!sound.thread_started || sound.streams.empty()) return;
  const uint32_t now = sound.host.now_ms();
  // Signed and absolute, so a clock that wrapped or went back still counts: with the last tick at
  // 1000, now 1060 skips and now 1090 runs.
  if (std::abs(static_cast<int64_t>(static_cast<int32_t>(now - sound.last_tick))) < kTickMinMs) {
    return;
  }
  const std::lock_guard tick(sound.tick_lock);
  sound.last_tick = now;
  for (auto it = sound.streams.begin(); it != sound.streams.end();) {
    it = stream_turn(sound, **it, now) ? std::next(it) : remove(sound, it);
  }
}

std::vector<std::string> sound_take_posted(SoundSystem& sound) {
  const std::lock_guard guard(sound.posted_lock);
  return std::exchange(sound.posted, {});
}

}  // namespace vostel
