#include "movie/engine_movie.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "movie/movie_decoder.h"
#include "persist/settings.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/engine.h"
#include "shell/startup.h"
#include "sound/device.h"
#include "sound/engine_channels.h"
#include "sound/engine_sound.h"

namespace vostel {
namespace {

// The ring holds two seconds of 44100 Hz 16-bit stereo; the sound is written at most a few
// hundred milliseconds ahead of the play cursor.
constexpr uint32_t kBytesPerSecond = 44100 * 4;
constexpr uint32_t kRingBytes = 2 * kBytesPerSecond;
// Coordinates further out than this place the window off the screen anyway.
constexpr int32_t kPlaceMax = 1 << 16;
constexpr const char* kAbnormalFlag = "AbnormalMovieTerminateFlg";

int64_t elapsed_ms(Engine& engine, const Movie& m) {
  return static_cast<uint32_t>(engine.platform.now_ms() - m.started_at);
}

void ring_write(Movie& m, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto offset = static_cast<uint32_t>(m.ring_written % kRingBytes);
    const size_t n = std::min<size_t>(bytes.size(), kRingBytes - offset);
    m.device->buffer_write(m.ring, offset, bytes.first(n));
    m.ring_written += static_cast<int64_t>(n);
    bytes = bytes.subspan(n);
  }
}

void ring_release(Movie& m) {
  if (m.device && m.ring) {
    m.device->buffer_stop(m.ring);
    m.device->buffer_release(m.ring);
  }
  m.device = nullptr;
  m.ring = 0;
  m.ring_written = 0;
  m.ring_silenced = false;
}

// The ring plays round and round: once the sound is over, what is left of it ahead of the
// cursor is the end of the sound, and the rest is made silent so nothing old plays again.
void ring_silence_after_end(Engine& engine, Movie& m) {
  const int64_t played = elapsed_ms(engine, m) * kBytesPerSecond / 1000;
  const int64_t ahead = std::clamp<int64_t>(m.ring_written - played, 0, kRingBytes);
  const std::vector<uint8_t> zeros(static_cast<size_t>(kRingBytes - ahead), 0);
  ring_write(m, zeros);
  m.ring_silenced = true;
}

// The window's sound ring at the volume the movie was started with; none when there is no
// device or the movie has no sound.
void ring_open(Engine& engine, Movie& m) {
  if (!m.window->has_audio()) return;
  m.device = engine.platform.audio_open();
  if (!m.device) return;
  m.ring = m.device->buffer_create(AudioFormat{}, kRingBytes);
  if (!m.ring) {
    m.device = nullptr;
    return;
  }
  m.device->buffer_set_volume(m.ring, volume_to_attenuation(m.volume, 1000));
  m.device->buffer_play(m.ring, true);
}

// Opens the window on the file; a file that cannot be played leaves the window empty.
void open_window(Engine& engine, const std::string& path, const Rect& at) {
  Movie& m = *engine.movie;
  m.window = std::make_unique<MovieDecoder>();
  m.at = at;
  std::string error;
  if (!m.window->open(path, at.w, at.h, error)) {
    debug_logf(engine, "movie_play : %s : %s", path.c_str(), error.c_str());
    m.window = std::make_unique<MovieDecoder>();
    return;
  }
  m.volume = m.pending_volume;
  m.pending_volume = 1000;
  m.started_at = engine.platform.now_ms();
  ring_open(engine, m);
}

}  // namespace

Movie::Movie() = default;
Movie::~Movie() = default;

void movie_stop_sound(Engine& engine) {
  // The channels forget their streams too, as at a reset, so that none is left naming a stream
  // the closed device took with it.
  sound_reset(engine);
  device_close(sound_system(engine));
}

void movie_play(Engine& engine, std::string_view file, bool stop_sound, const Rect& at) {
  if (settings_get_int(engine, kAbnormalFlag, 0) != 0) return;
  settings_set_string(engine, kAbnormalFlag, "1", true);
  const CallFrame& frame = engine.interp.thread->frame();
  if (!(skipping_now(engine) && frame.skip_decide)) {
    const std::optional<std::string> path = movie_resolve(engine.sources->game_dir, file);
    if (!path) {
      script_errorf(engine, sjis("movie_play : ムービーファイル[%s]が存在しません").c_str(),
                    std::string(file).c_str());
    } else {
      // The earlier window goes before the device does, so that its ring is released by it.
      movie_close(engine);
      if (stop_sound) movie_stop_sound(engine);
      Movie& m = *engine.movie;
      m.keep_fullscreen = true;
      const Rect placed{std::clamp(at.x, -kPlaceMax, kPlaceMax),
                        std::clamp(at.y, -kPlaceMax, kPlaceMax), std::clamp(at.w, 1, kMovieMaxSide),
                        std::clamp(at.h, 1, kMovieMaxSide)};
      open_window(engine, *path, placed);
    }
  }
  settings_set_string(engine, kAbnormalFlag, "0", true);
}

bool movie_is_playing(Engine& engine) {
  const Movie& m = *engine.movie;
  return m.window && m.window->playing(elapsed_ms(engine, m));
}

void movie_close(Engine& engine) {
  Movie& m = *engine.movie;
  if (!m.window) return;
  ring_release(m);
  m.window.reset();
  engine.graphics->screen.repaint_all = true;
}

void movie_advance(Engine& engine) {
  Movie& m = *engine.movie;
  if (!m.window) return;
  std::vector<uint8_t> sound;
  m.window->advance(elapsed_ms(engine, m), sound);
  if (!m.ring) return;
  ring_write(m, sound);
  if (m.window->audio_done() && !m.ring_silenced) ring_silence_after_end(engine, m);
  if (!m.window->playing(elapsed_ms(engine, m))) m.device->buffer_stop(m.ring);
}

void movie_compose(Engine& engine) {
  Movie& m = *engine.movie;
  if (!m.window || !m.window->has_picture()) {
    screen_compose(engine);
    return;
  }
  const MoviePicture& p = m.window->picture();
  screen_present_over(engine, !movie_is_playing(engine),
                      {p.bgr.data(), p.width, p.height, p.stride}, m.at);
}

}  // namespace vostel
