// The blend kernels: one row of a copy at a transparency level, of a copy through an alpha row,
// of a colour fill through a coverage row, and the attenuation of a destination's alpha. Every
// copy of the engine, the sprites' included, blends through these, so that the picture does not
// depend on which operation drew it.
//
// Levels and transparencies run from 0 (draw the source as it is) to 255 (leave the destination).
// On machines with wide registers the rows are blended many bytes at a time; the result is, for
// every input, the per-channel formula given beside each kernel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vostel {

// Full-colour rows, `bytes` channel bytes:
//   dst = (dst x (L + 1) + src x (256 - L)) >> 8
void blend_level_row(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t level);

// A paletted source row (one index a pixel; `palette` holds blue, green, red, reserved entries)
// onto `pixels` full-colour pixels, each channel:
//   dst = (src x (256 - L)) >> 8 + (dst x (L + 1)) >> 8
void blend_level_row_paletted(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                              size_t pixels, int32_t level);

// Full-colour source through its alpha row, `pixels` pixels. With T = alpha + L:
//   T >= 254: dst stays;  T <= 1: dst = src;  else each channel
//   dst = (src x (256 - T) + dst x (T + 1)) >> 8
void blend_alpha_row(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t pixels,
                     int32_t level);
// The same with a paletted source row contributing its palette colours.
void blend_alpha_row_paletted(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                              const uint8_t* alpha, size_t pixels, int32_t level);

// The colour 0x00BBGGRR through a coverage row, `pixels` pixels. With t the coverage byte:
//   t >= 254: dst stays;  t <= 1: dst = colour;  else each channel
//   dst = (dst x (t + 1) + colour x (256 - t)) >> 8
void fill_alpha_row(uint8_t* dst, const uint8_t* coverage, size_t pixels, int32_t colour);

// A destination alpha row after a blend through `t`: dst = (dst x (t + 1)) >> 8.
void attenuate_alpha_row(uint8_t* dst_alpha, const uint8_t* t, size_t bytes);

// Palette indices to blue, green, red pixels.
void palette_row_to_bgr(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                        size_t pixels);

// The kernels as a set: the one the functions above use (the widest this machine runs) and the
// portable per-pixel one, so that tests hold both to the formulas.
struct BlendKernels {
  const char* name;
  void (*level_row)(uint8_t*, const uint8_t*, size_t, int32_t);
  void (*level_row_paletted)(uint8_t*, const uint8_t*, const uint8_t*, size_t, int32_t);
  void (*alpha_row)(uint8_t*, const uint8_t*, const uint8_t*, size_t, int32_t);
  void (*alpha_row_paletted)(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t,
                             int32_t);
  void (*fill_alpha_row)(uint8_t*, const uint8_t*, size_t, int32_t);
};
const BlendKernels& blend_kernels_best();
const BlendKernels& blend_kernels_portable();

}  // namespace vostel
