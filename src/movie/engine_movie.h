// The movie window of the engine: one movie at a time, laid over the game screen in a rectangle
// of the client area. While it plays the game screen is not painted; once it has ended its last
// picture stays until the window is closed. Its sound goes through the platform's audio device.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace vostel {

struct Engine;
class MovieDecoder;

struct Movie {
  Movie();
  ~Movie();

  // The movie window; null when there is none. A window whose file could not be opened exists
  // with a decoder that never plays.
  std::unique_ptr<MovieDecoder> window;
  Rect at;
  uint32_t started_at = 0;
  // The ring the sound plays in (0: none), the bytes written into it and whether the part after
  // the sound's end has been silenced.
  AudioDevice* device = nullptr;
  uint32_t ring = 0;
  int64_t ring_written = 0;
  bool ring_silenced = false;
  // The volume the current movie was started with, and the one the next will take.
  int32_t volume = 1000;
  int32_t pending_volume = 1000;
  // Set while a movie is started, so that losing the focus does not leave full screen.
  bool keep_fullscreen = false;
};

// `file` as the script gave it (Shift-JIS); x, y, width and height place the window.
void movie_play(Engine& engine, std::string_view file, bool stop_sound, const Rect& at);
bool movie_is_playing(Engine& engine);
void movie_close(Engine& engine);
// The sound the movie takes over is stopped here: the streams end and the device is let go.
void movie_stop_sound(Engine& engine);
// Every cycle: the movie decodes up to the clock and keeps its sound ring filled.
void movie_advance(Engine& engine);
// The frame: the game screen (composed unless a movie plays) with the movie window over it.
void movie_compose(Engine& engine);

}  // namespace vostel
