// One playing sound: a file (and, for an intro with a loop, its loop part) read and decoded piece
// by piece into a ring of the audio device while it plays. Owned by the stream list of
// streams.h; every field is guarded by that list's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/wave_format.h"

namespace vostel {

class OggSource;

// End and stop times: none, or to be computed at the next write.
inline constexpr uint32_t kTimeNone = 0;
inline constexpr uint32_t kTimeAtNextWrite = 0xFFFFFFFFu;

struct SoundStream {
  SoundStream();
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  std::string file_name;       // lower-cased
  std::string loop_file_name;  // lower-cased; empty for a single file
  std::string container;       // host file that holds the first file's bytes
  std::string loop_container;
  std::optional<WaveFormat> source_format;
  std::optional<WaveFormat> output_format;  // of the ring
  uint32_t id = 0;
  uint32_t buffer = 0;  // the device ring; 0 until the first tick opened the source
  uint32_t write_offset = 0;
  uint32_t play_cursor = 0;
  int64_t data_start = 0;     // of the current part, in its container
  int32_t read_position = 0;  // bytes of sample data consumed
  int32_t data_length = 0;    // whole sample blocks
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  bool ended = false;
  bool in_loop_part = false;
  bool active = true;
  bool loop = false;
  int32_t volume = 0;
  uint32_t fade_start = 0;  // 0: no fade
  int32_t fade_duration = 1;
  int32_t fade_from = 0;
  int32_t fade_delta = 0;
  bool volume_changed = false;
  bool stop_after_fade = false;
  uint32_t stop_time = kTimeNone;
  uint32_t end_time = kTimeNone;
  std::unique_ptr<OggSource> ogg;
  // Decoded bytes that did not fit into the ring's free space, written first next time.
  std::vector<uint8_t> carry;
};

// The reader reached the end of the sound's data: the end is heard once what was written has
// played; a sound that does not loop then stops.
void stream_mark_end(SoundStream& stream);

}  // namespace vostel
