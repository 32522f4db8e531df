// movenc: writes the demo's title-card movie, a few seconds of colour bands sweeping across a
// dark card over a soft tone.
//
//   movenc OUT.avi
#include <cstdio>
#include <string>

#include "movenc/movenc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: movenc OUT.avi\n");
    return 2;
  }
  vostel::movenc::MovieRecipe recipe;
  recipe.width = 320;
  recipe.height = 240;
  recipe.fps = 15;
  recipe.frames = 45;
  recipe.tone_hz = 440;
  recipe.pixel = [&](int32_t frame, int32_t x, int32_t y) -> uint32_t {
    // A band of colour wipes from the left, its hue turning as it goes.
    const int32_t edge = (frame + 1) * recipe.width / recipe.frames;
    if (x >= edge) return 0x101020;
    const bool band = (y / 40) % 2 == 0;
    const auto r = static_cast<uint32_t>(64 + (x * 191) / recipe.width);
    const auto g = static_cast<uint32_t>(band ? 96 + frame * 3 : 48);
    const auto b = static_cast<uint32_t>(255 - (y * 160) / recipe.height);
    return r << 16 | g << 8 | b;
  };
  std::string error;
  if (!vostel::movenc::write_movie(argv[1], recipe, error)) {
    std::fprintf(stderr, "movenc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
