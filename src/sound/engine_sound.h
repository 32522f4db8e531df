// The engine's sound: the stream system on the engine's platform and data sources, opened at
// start-up, its streams stopped at each pass reset, its posted error boxes shown by the main
// thread between cycles.
#pragma once

#include <memory>

#include "sound/channels.h"
#include "sound/streams.h"

namespace vostel {

struct Engine;

struct Sound {
  explicit Sound(Engine& engine);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  std::unique_ptr<SoundHost> host;
  SoundSystem streams;
  // The script's music, voice and sound channels.
  SoundChannels channels;
};

SoundSystem& sound_system(Engine& engine);
// The device is opened once the main window exists.
void sound_open(Engine& engine);
// Stops every stream (and starts the sound thread the first time).
void sound_stop_streams(Engine& engine);
// Shows the error boxes the sound thread posted.
void sound_show_posted(Engine& engine);

}  // namespace vostel
