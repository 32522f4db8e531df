/*
 * Defines a stream's constructor and destructor, and sets pending end and stop times when its data
 * runs out.
 */
#include "sound/sound_stream.h"

#include "sound/ogg_source.h"

namespace vostel {

SoundStream::SoundStream() = default;
SoundStream::~SoundStream() = default;

void stream_mark_end(SoundStream& stream) {
  if (stream.end_time == kTimeNone) stream.end_time = kTimeAtNextWrite;
  if (!stream.loop && stream.stop_time == kTimeNone) stream.stop_time = kTimeAtNextWrite;
}

}  // namespace vostel
