// demo_art: draws the demo game's pictures and writes them in the engine's own formats.
//
//   demo_art OUT_DIR
//
// bg_sky.rct        640 x 480 evening sky over hills, full colour
// chara_a.rct, _    160 x 240 figure in red, with its soft-edged alpha companion (RC8)
// chara_b.rct, _    160 x 240 figure in blue, the same shape mirrored
// star.rct, _       four 48 x 48 cells of a twinkling star side by side, with alpha
//
// Everything is computed here from a few shapes: no picture comes from elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "picenc/picenc.h"

namespace {

using vostel::picenc::grey_palette;
using vostel::picenc::rc8_encode;
using vostel::picenc::rct_encode;

struct Rgb {
  double r, g, b;
};

struct Picture {
  int w, h;
  std::vector<uint8_t> bgr;
  std::vector<uint8_t> alpha;  // 0 opaque .. 255 transparent

  Picture(int width, int height)
      : w(width),
        h(height),
        bgr(static_cast<size_t>(width * height * 3), 0),
        alpha(static_cast<size_t>(width * height), 255) {}

  void set(int x, int y, Rgb c, double coverage) {
    const size_t i = static_cast<size_t>(y * w + x);
    const double a = std::clamp(coverage, 0.0, 1.0);
    const double old = 1.0 - alpha[i] / 255.0;
    const double keep = old * (1.0 - a);
    if (a + keep <= 0.0) return;
    // Over a transparent pixel the new colour stands alone, so soft edges keep their colour.
    const double weight = a / (a + keep);
    auto mix = [&](uint8_t& channel, double v) {
      channel = static_cast<uint8_t>(std::clamp(channel * (1.0 - weight) + v * weight, 0.0, 255.0));
    };
    mix(bgr[i * 3], c.b);
    mix(bgr[i * 3 + 1], c.g);
    mix(bgr[i * 3 + 2], c.r);
    alpha[i] = static_cast<uint8_t>(std::lround(255.0 * (1.0 - (a + keep))));
  }
};

// Coverage of a pixel by a shape given by its signed distance (negative inside): a soft edge
// of about one pixel.
double cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx;
  const double dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "demo_art: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool save(const std::string& dir, const std::string& name, const Picture& p, bool with_alpha) {
  const auto w = static_cast<uint32_t>(p.w);
  const auto h = static_cast<uint32_t>(p.h);
  bool ok = write(dir + "/" + name + ".rct", rct_encode(w, h, p.bgr));
  if (with_alpha)
    ok = write(dir + "/" + name + "_.rc8", rc8_encode(w, h, grey_palette(), p.alpha)) && ok;
  return ok;
}

Picture sky() {
  Picture p(640, 480);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const double t = y / 480.0;
      Rgb c{40 + 180 * t, 30 + 80 * t, 90 + 40 * (1 - t)};
      // Two rows of hills, darker in front.
      const double far = 330 + 25 * std::sin(x / 70.0) + 10 * std::sin(x / 23.0);
      const double near = 390 + 30 * std::sin(x / 110.0 + 1.3);
      if (y > far) c = {60, 50, 90};
      if (y > near) c = {30, 40, 60};
      p.set(x, y, c, 1.0);
    }
  }
  // A low sun behind the hills.
  for (int y = 0; y < 330; ++y) {
    for (int x = 420; x < 600; ++x)
      p.set(x, y, {255, 200, 120}, cover(ellipse(x, y, 510, 320, 60, 60)));
  }
  return p;
}

// A figure: a head, a body of a rounded gown, two arms; `mirror` turns it to face left.
Picture figure(Rgb gown, bool mirror) {
  Picture p(160, 240);
  const Rgb skin{250, 215, 190};
  const Rgb hair{60, 40, 40};
  for (int y = 0; y < p.h; ++y) {
    for (int xi = 0; xi < p.w; ++xi) {
      const double x = mirror ? p.w - 1 - xi : xi;
      // Gown: an ellipse cut flat at the bottom.
      const double body = std::max(ellipse(x, y, 80, 170, 58, 90), y - 236.0);
      p.set(xi, y, gown, cover(body));
      // Arms.
      p.set(xi, y, skin, cover(ellipse(x, y, 30, 150, 10, 38)));
      p.set(xi, y, skin, cover(ellipse(x, y, 130, 140, 10, 38)));
      // Hair behind the head, the face, a fringe.
      p.set(xi, y, hair, cover(ellipse(x, y, 80, 58, 44, 46)));
      p.set(xi, y, skin, cover(ellipse(x, y, 80, 66, 34, 36)));
      p.set(xi, y, hair, cover(std::max(ellipse(x, y, 80, 46, 38, 26), y - 46.0)));
      // Eyes.
      p.set(xi, y, {40, 40, 60}, cover(ellipse(x, y, 68, 70, 4, 6)));
      p.set(xi, y, {40, 40, 60}, cover(ellipse(x, y, 92, 70, 4, 6)));
    }
  }
  return p;
}

// Four cells of a star, each a little larger and brighter than the last.
Picture star() {
  Picture p(192, 48);
  for (int cell = 0; cell < 4; ++cell) {
    const double size = 12 + cell * 3;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        const double dx = x - 23.5;
        const double dy = y - 23.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double angle = std::atan2(dy, dx);
        const double edge = size * (0.55 + 0.45 * std::cos(5 * angle));
        p.set(cell * 48 + x, y, {255, 240, 150 + 25.0 * cell}, cover(r - edge));
      }
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_art OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = save(dir, "bg_sky", sky(), false);
  ok = save(dir, "chara_a", figure({220, 70, 80}, false), true) && ok;
  ok = save(dir, "chara_b", figure({70, 110, 220}, true), true) && ok;
  ok = save(dir, "star", star(), true) && ok;
  return ok ? 0 : 1;
}
