// The live sound streams and the sound thread that keeps them playing. Script-side calls start,
// fade and stop streams by id (never touching a ring); the sound thread wakes every 30 ms and,
// at most every 80 ms, opens new streams, refills each ring a unit at a time when half of it is
// free, runs the fades and ends streams whose sound has been heard.
//
// Locks, always taken in this order: the stream list (every stream operation, the whole tick),
// the tick (one tick at a time), the device (each device call, inside SoundDevice).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sound/device.h"
#include "sound/sound_host.h"
#include "sound/sound_stream.h"

namespace vostel {

inline constexpr uint32_t kRingSize = 352800;
inline constexpr uint32_t kRefillThreshold = 176400;
inline constexpr int kInitialUnits = 4;
inline constexpr uint32_t kThreadPeriodMs = 30;
inline constexpr uint32_t kTickMinMs = 80;

struct SoundSystem {
  explicit SoundSystem(SoundHost& host);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  SoundHost& host;
  SoundDevice device;
  std::mutex list_lock;
  std::mutex tick_lock;
  std::list<std::unique_ptr<SoundStream>> streams;  // newest first
  uint32_t last_id = 0;
  bool thread_started = false;
  uint32_t last_tick = 0;
  // Error texts of the sound thread (Shift-JIS), shown by the main thread.
  std::mutex posted_lock;
  std::vector<std::string> posted;
  // Stopped first when the system goes, so that no tick runs on a half-destroyed list.
  std::unique_ptr<WorkerThread> worker;
};

// 0 when the device is usable (opening it if needed).
int device_open(SoundSystem& sound);
// Releases every ring and the device (a movie takes the audio over).
void device_close(SoundSystem& sound);

// A new stream of `file` (and of `loop_file` after it, empty for none); 0 when the device is
// unusable. Nothing is read until the sound thread's next tick.
uint32_t stream_start(SoundSystem& sound, std::string_view file, std::string_view loop_file,
                      int32_t volume, bool loop);
void stream_set_volume(SoundSystem& sound, uint32_t id, int32_t volume);
void stream_fade(SoundSystem& sound, uint32_t id, int32_t target, int32_t duration);
void stream_fade_out(SoundSystem& sound, uint32_t id, int32_t target, int32_t duration);
void stream_stop(SoundSystem& sound, uint32_t id);
// 0 unknown or stopped, 1 playing its first pass, -1 once that pass has been heard.
int stream_status(SoundSystem& sound, uint32_t id);
// Starts the sound thread on the first call; stops every stream and waits (a bounded time) until
// the thread has removed them all. With the device closed the streams are freed here.
void stream_stop_all(SoundSystem& sound);

// One tick of the sound thread.
void stream_tick(SoundSystem& sound);

// The error texts the sound thread posted since the last call, oldest first.
std::vector<std::string> sound_take_posted(SoundSystem& sound);

}  // namespace vostel
