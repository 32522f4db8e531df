// A movie file as it plays: the container opened, its streams decoded and scaled, advanced a few
// seconds. The decoder opens files by path, so the input is written to a file of this process
// first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "movie/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vostel-fuzz-movie-" + std::to_string(::getpid()) + ".avi";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  vostel::MovieDecoder movie;
  std::string error;
  if (!movie.open(path, 48, 36, error)) return 0;
  std::vector<uint8_t> audio;
  for (int64_t t = 0; t <= 3000 && movie.playing(t); t += 100) {
    movie.advance(t, audio);
    const vostel::MoviePicture& p = movie.picture();
    if (movie.has_picture() &&
        (p.width != 48 || p.height != 36 ||
         p.bgr.size() < static_cast<size_t>(p.stride) * static_cast<size_t>(p.height))) {
      __builtin_trap();
    }
    audio.clear();
  }
  return 0;
}
