// Writes small movies for tests and the demo: MPEG-4 Part 2 pictures in an AVI file, with an
// optional sine tone as 16-bit PCM, all made with FFmpeg's encoders, so no movie file needs to be
// kept in the sources.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vostel::movenc {

struct MovieRecipe {
  int32_t width = 64;
  int32_t height = 48;
  int32_t fps = 10;
  int32_t frames = 10;
  // The colour (0xRRGGBB) of pixel (x, y) of picture `frame`.
  std::function<uint32_t(int32_t frame, int32_t x, int32_t y)> pixel;
  // A sine tone of this many Hz under the pictures, mono 22050 Hz; 0 for a silent movie (no
  // sound stream at all).
  int32_t tone_hz = 0;
};

// False with a reason when the file cannot be written.
bool write_movie(const std::string& path, const MovieRecipe& recipe, std::string& error);

}  // namespace vostel::movenc
