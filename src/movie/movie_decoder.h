// A movie file decoded as it plays: pictures scaled to the rectangle they are shown in, as BGR
// rows, and sound converted to the device's 44100 Hz 16-bit stereo. Nothing runs by itself: the
// caller advances it to the time elapsed since the start, so that the pictures follow whatever
// clock the engine runs on (a virtual one under test).
//
// Only local files are opened, through FFmpeg's file protocol alone, and only in the containers
// named in kMovieContainers; a playlist, a network address or a concatenation list is refused
// before anything is read from it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

// FFmpeg's demuxer names of the containers a movie may come in.
inline constexpr const char* kMovieContainers = "matroska,webm,mov,mp4,avi,mpeg,ogg";
// Pictures larger than this on either side, in the file or on the screen, are refused.
inline constexpr int32_t kMovieMaxSide = 4096;

// The movie file a script names: the name as given, then "movie\" + name, both below the game
// folder (a name that leaves it is refused). Shift-JIS in, host path out.
std::optional<std::string> movie_resolve(const std::string& game_dir, std::string_view name);

// The latest picture shown, `stride` bytes a row (a multiple of 4).
struct MoviePicture {
  std::vector<uint8_t> bgr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

class MovieDecoder {
 public:
  MovieDecoder();
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Opens a host file for pictures of width x height (each 1..kMovieMaxSide); false with a reason
  // (English, for the debug log) when it cannot be played.
  bool open(const std::string& host_path, int32_t width, int32_t height, std::string& error);
  // Decodes up to `elapsed_ms` after the start: the picture due last becomes picture() (the
  // pictures skipped on the way are dropped), and the sound decoded on the way, a little ahead of
  // the time, is appended to `audio`.
  void advance(int64_t elapsed_ms, std::vector<uint8_t>& audio);
  // True until every picture has been shown and the movie's time (pictures and sound) has passed.
  bool playing(int64_t elapsed_ms) const;
  const MoviePicture& picture() const { return picture_; }
  // True once a picture has been decoded.
  bool has_picture() const { return !picture_.bgr.empty(); }
  bool has_audio() const;
  // Bytes of sound decoded so far (4 per sample frame); the sound is over when `audio_done`.
  int64_t audio_bytes() const { return audio_bytes_; }
  bool audio_done() const { return audio_done_; }

  // FFmpeg's contexts, kept out of this header.
  struct Codecs;

 private:
  struct Queued {
    int64_t at_ms = 0;
    MoviePicture picture;
  };
  // Reads one packet (or, at the end, flushes the decoders) and takes what they give; false when
  // nothing more will come.
  bool pump(std::vector<uint8_t>& audio);
  void take_pictures();
  void take_audio(std::vector<uint8_t>& audio);

  std::unique_ptr<Codecs> c_;
  MoviePicture picture_;
  std::deque<Queued> queue_;
  int64_t end_ms_ = 0;
  int64_t last_at_ms_ = -1;
  int64_t frame_ms_ = 40;
  int64_t audio_bytes_ = 0;
  bool eof_ = false;
  bool video_done_ = false;
  bool audio_done_ = true;
  int errors_ = 0;
};

}  // namespace vostel
