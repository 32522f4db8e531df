/*
 * adpcm_layout checks a format record's channels, block align and extra bytes and reads its
 * samples per block and coefficient pairs. adpcm_decode takes that layout and walks the input
 * block by block. For each channel it seeds a Channel from the block's preamble, writes the two
 * preamble samples, then writes one sample per 4-bit code.
 */
#include "sound/adpcm.h"

#include <algorithm>

namespace vostel {
namespace {

// Indexed by the unsigned code; the next delta is delta x kAdapt[code] / 256, so codes with values
// over 256 widen the step and the rest narrow it.
constexpr int32_t kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                768, 614, 512, 409, 307, 230, 230, 230};

int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

struct Channel {
  int32_t c1 = 0;
  int32_t c2 = 0;
  int32_t delta = 0;
  int32_t s1 = 0;
  int32_t s2 = 0;

  // Predicts from the last two samples, adds the signed code times delta, and clamps to 16 bits.
  // For example, code 9 counts as -7, and with delta 100 it adds -700 to the prediction; delta
  // never drops below 16.
  int16_t next(int code) {
    // Arithmetic shift, as the common decoders do: negative predictions round down.
    const int32_t predicted = (s1 * c1 + s2 * c2) >> 8;
    const int32_t signed_code = code >= 8 ? code - 16 : code;
    const int32_t sample = std::clamp(predicted + signed_code * delta, -32768, 32767);
    delta = std::max((kAdapt[code] * delta) >> 8, 16);
    s2 = s1;
    s1 = sample;
    return static_cast<int16_t>(sample);
  }
};

void put16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}

}  // namespace

bool adpcm_layout(const WaveFormat& format, AdpcmLayout& out) {
  const uint32_t ch = format.channels;
  // A block must hold the 7-byte preamble per channel, and the extra bytes must hold at least the
  // samples-per-block and coefficient-count fields.
  if (ch < 1 || ch > 2 || format.block_align < 7 * ch || format.extra.size() < 4) return false;
  const uint16_t samples = static_cast<uint16_t>(format.extra[0] | (format.extra[1] << 8));
  const uint16_t count = static_cast<uint16_t>(format.extra[2] | (format.extra[3] << 8));
  // Two samples in the preamble, two codes a byte after it.
  const uint32_t fits = (format.block_align - 7 * ch) * 2 / ch + 2;
  if (samples < 2 || samples > fits || count < 1 || count > 256 ||
      format.extra.size() < 4 + 4u * count) {
    return false;
  }
  out.samples_per_block = samples;
  out.coefficients.resize(2u * count);
  for (size_t i = 0; i < out.coefficients.size(); ++i) {
    out.coefficients[i] = le16(&format.extra[4 + 2 * i]);
  }
  return true;
}

size_t adpcm_decode(const WaveFormat& format, std::span<const uint8_t> in,
                    std::vector<uint8_t>& out) {
  AdpcmLayout layout;
  if (!adpcm_layout(format, layout)) return 0;
  const size_t ch = format.channels;
  const size_t align = format.block_align;
  const size_t pairs = layout.coefficients.size() / 2;
  const size_t start_size = out.size();
  // The loop runs while a whole preamble remains, so a short last block is decoded only as far as
  // its bytes go.
  for (size_t pos = 0; pos + 7 * ch <= in.size(); pos += align) {
    const uint8_t* b = in.data() + pos;
    const size_t block = std::min(align, in.size() - pos);
    Channel c[2];
    for (size_t k = 0; k < ch; ++k) {
      const size_t index = b[k];
      // A bad predictor index discards everything this call appended, including earlier good
      // blocks.
      if (index >= pairs) {
        out.resize(start_size);
        return 0;
      }
      c[k].c1 = layout.coefficients[2 * index];
      c[k].c2 = layout.coefficients[2 * index + 1];
      // The preamble holds the predictor indices (one byte per channel), then the deltas, s1 and
      // s2 (two bytes per channel each). s2 is the older sample, so it is written first.
      c[k].delta = le16(b + ch + 2 * k);
      c[k].s1 = le16(b + 3 * ch + 2 * k);
      c[k].s2 = le16(b + 5 * ch + 2 * k);
    }
    for (size_t k = 0; k < ch; ++k) put16(out, c[k].s2);
    for (size_t k = 0; k < ch; ++k) put16(out, c[k].s1);
    // Codes: high nibble first; in stereo the high nibble is the left channel.
    const size_t codes = std::min((block - 7 * ch) * 2, (layout.samples_per_block - 2u) * ch);
    for (size_t i = 0; i < codes; ++i) {
      const uint8_t byte = b[7 * ch + i / 2];
      const int code = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
      put16(out, c[i % ch].next(code));
    }
  }
  return out.size() - start_size;
}

}  // namespace vostel
