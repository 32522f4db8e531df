// picenc: writes an RCT or RC8 picture from a binary PPM (P6) or PGM (P5) file of depth 255.
//
//   picenc rct IN.ppm OUT.rct [--base NAME]   full colour; with --base a difference picture
//   picenc rc8 IN.ppm|IN.pgm OUT.rc8          paletted: a PGM keeps its greys as indices into
//                                             the grey ramp (alpha companions), a PPM may hold
//                                             at most 256 colours
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "picenc/picenc.h"

namespace {

struct Netpbm {
  uint32_t width = 0;
  uint32_t height = 0;
  bool colour = false;          // P6 (blue, green, red after reading) or P5
  std::vector<uint8_t> pixels;  // packed rows
};

std::optional<std::vector<uint8_t>> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The next header number, after blanks and comments.
bool header_number(const std::vector<uint8_t>& f, size_t& at, uint64_t& out) {
  for (;;) {
    while (at < f.size() && std::isspace(f[at])) ++at;
    if (at < f.size() && f[at] == '#') {
      while (at < f.size() && f[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= f.size() || !std::isdigit(f[at])) return false;
  out = 0;
  while (at < f.size() && std::isdigit(f[at]) && out < 1000000) out = out * 10 + (f[at++] - '0');
  return true;
}

std::optional<Netpbm> read_netpbm(const std::string& path) {
  const auto f = read_bytes(path);
  if (!f || f->size() < 2 || (*f)[0] != 'P' || ((*f)[1] != '5' && (*f)[1] != '6')) {
    return std::nullopt;
  }
  Netpbm p;
  p.colour = (*f)[1] == '6';
  size_t at = 2;
  uint64_t w = 0, h = 0, maxval = 0;
  if (!header_number(*f, at, w) || !header_number(*f, at, h) || !header_number(*f, at, maxval) ||
      maxval != 255 || w == 0 || h == 0 || w > 32767 || h > 32767 || at >= f->size()) {
    return std::nullopt;
  }
  ++at;  // the one blank after the depth
  const size_t unit = p.colour ? 3 : 1;
  const uint64_t bytes = w * h * unit;
  if (f->size() - at < bytes) return std::nullopt;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.pixels.assign(f->begin() + static_cast<ptrdiff_t>(at),
                  f->begin() + static_cast<ptrdiff_t>(at + bytes));
  if (p.colour) {
    for (size_t i = 0; i < p.pixels.size(); i += 3) std::swap(p.pixels[i], p.pixels[i + 2]);
  }
  return p;
}

int usage() {
  std::fputs(
      "usage: picenc rct IN.ppm OUT.rct [--base NAME]\n"
      "       picenc rc8 IN.ppm|IN.pgm OUT.rc8\n",
      stderr);
  return 2;
}

int write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "picenc: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// A paletted picture from a PGM (the grey ramp) or a PPM of at most 256 colours.
std::optional<std::vector<uint8_t>> paletted(const Netpbm& in) {
  using namespace vostel::picenc;
  if (!in.colour) return rc8_encode(in.width, in.height, grey_palette(), in.pixels);
  std::array<uint8_t, 768> palette{};
  std::map<uint32_t, uint8_t> index_of;
  std::vector<uint8_t> indices;
  indices.reserve(in.pixels.size() / 3);
  for (size_t i = 0; i < in.pixels.size(); i += 3) {
    const uint32_t key = in.pixels[i] | in.pixels[i + 1] << 8 | in.pixels[i + 2] << 16;
    auto it = index_of.find(key);
    if (it == index_of.end()) {
      if (index_of.size() == 256) return std::nullopt;
      const auto k = static_cast<uint8_t>(index_of.size());
      std::copy_n(&in.pixels[i], 3, &palette[size_t{k} * 3]);
      it = index_of.emplace(key, k).first;
    }
    indices.push_back(it->second);
  }
  return rc8_encode(in.width, in.height, palette, indices);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 3 && args.size() != 5) return usage();
  const std::string& kind = args[0];
  std::string base;
  if (args.size() == 5) {
    if (kind != "rct" || args[3] != "--base" || args[4].empty()) return usage();
    base = args[4];
  }
  const auto in = read_netpbm(args[1]);
  if (!in) {
    std::fprintf(stderr, "picenc: %s is no binary PPM or PGM of depth 255\n", args[1].c_str());
    return 1;
  }
  if (kind == "rct") {
    if (!in->colour) {
      std::fprintf(stderr, "picenc: an RCT picture is made from a PPM file\n");
      return 1;
    }
    return write(args[2], vostel::picenc::rct_encode(in->width, in->height, in->pixels, base));
  }
  if (kind != "rc8") return usage();
  const auto bytes = paletted(*in);
  if (!bytes) {
    std::fprintf(stderr, "picenc: %s has more than 256 colours\n", args[1].c_str());
    return 1;
  }
  return write(args[2], *bytes);
}
