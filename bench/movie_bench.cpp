// Movies: one second of a 640 x 480, 30 frames a second movie with its sound, decoded, scaled to
// the window and converted as the run cycle does it (advanced in 16 ms steps). The figure to
// read is its share of the second it plays for, since the decoding happens on the main thread
// between frames; the memory-copy yardstick of the same run gives the machine's pace.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "movenc/movenc.h"
#include "movie/movie_decoder.h"

namespace {

struct MovieFile {
  MovieFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-movie-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    vostel::movenc::MovieRecipe recipe;
    recipe.width = 640;
    recipe.height = 480;
    recipe.fps = 30;
    recipe.frames = 30;
    recipe.tone_hz = 440;
    // Moving detail everywhere, so that no picture is cheap to code.
    recipe.pixel = [](int32_t frame, int32_t x, int32_t y) -> uint32_t {
      const auto v = static_cast<uint32_t>((x * 7 + y * 3 + frame * 11) ^ (x * y)) & 0xFF;
      return v << 16 | ((v * 3) & 0xFF) << 8 | static_cast<uint32_t>((x + frame * 4) & 0xFF);
    };
    std::string error;
    if (!vostel::movenc::write_movie(path(), recipe, error)) std::abort();
  }
  ~MovieFile() { std::filesystem::remove_all(dir); }
  std::string path() const { return dir + "/m.avi"; }
  std::string dir;
};

void BM_Movie_DecodeOneSecond640x480(benchmark::State& state) {
  static const MovieFile file;
  std::vector<uint8_t> audio;
  for (auto _ : state) {
    vostel::MovieDecoder movie;
    std::string error;
    if (!movie.open(file.path(), 640, 480, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    for (int64_t t = 0; t <= 1000; t += 16) {
      audio.clear();
      movie.advance(t, audio);
    }
    benchmark::DoNotOptimize(movie.picture().bgr.data());
  }
}
BENCHMARK(BM_Movie_DecodeOneSecond640x480)->Unit(benchmark::kMillisecond);

}  // namespace
