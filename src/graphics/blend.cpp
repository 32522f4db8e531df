/*
 * Blend row kernels in two sets with the same signatures. One is portable and works a pixel at a
 * time. The other, on x86-64 with SSE2, handles blocks of sixteen, using SSE2 for the level
 * kernels and SSSE3 shuffles for the alpha and fill kernels. The set is chosen once, on first use,
 * by a run-time SSSE3 check, and each public function forwards to it. The wide kernels pass any
 * leftover pixels to the portable code.
 */
#include "graphics/blend.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define VOSTEL_BLEND_X86 1
#endif

namespace vostel {
namespace {

// Out-of-range levels are pinned: -1 gives 0, 300 gives 255.
uint32_t clamp_level(int32_t level) { return static_cast<uint32_t>(std::clamp(level, 0, 255)); }

// Lays 0x00BBGGRR out as blue, green, red, the palette's order: 0x00112233 gives 0x11, 0x22, 0x33.
void put_colour_bytes(uint8_t* out, int32_t colour) {
  out[0] = static_cast<uint8_t>(colour >> 16);
  out[1] = static_cast<uint8_t>(colour >> 8);
  out[2] = static_cast<uint8_t>(colour);
}

// ---- The portable kernels: one pixel at a time, the formulas as they stand ----

// T already includes the level.
inline void alpha_pixel(uint8_t* d, const uint8_t* s, uint32_t T) {
  // T is alpha plus level and may reach 510; every value from 254 up keeps dst. Worked: T 128, s
  // 200, d 100 gives (200*128 + 100*129) >> 8 = 150.
  if (T >= 254) return;
  if (T <= 1) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    return;
  }
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * (256 - T) + d[c] * (T + 1)) >> 8);
}

void level_row_portable(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t level) {
  // The weights always sum to 257. At level 0, keep is 1 and take is 256, so dst becomes exactly
  // src. At level 255, take is 1 and dst stays as it is.
  const uint32_t keep = clamp_level(level) + 1;
  const uint32_t take = 257 - keep;
  for (size_t i = 0; i < bytes; ++i) {
    dst[i] = static_cast<uint8_t>((dst[i] * keep + src[i] * take) >> 8);
  }
}

void level_row_paletted_portable(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                                 size_t pixels, int32_t level) {
  // Each product is shifted before the add, so a result can be one lower than the full-colour
  // formula gives: s and d of 1 at level 128 give 0, not 1. Only the first three bytes of each
  // four-byte palette entry are used.
  const uint32_t keep = clamp_level(level) + 1;
  const uint32_t take = 257 - keep;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = palette + size_t{src_index[i]} * 4;
    uint8_t* d = dst + i * 3;
    for (int c = 0; c < 3; ++c)
      d[c] = static_cast<uint8_t>(((s[c] * take) >> 8) + ((d[c] * keep) >> 8));
  }
}

void alpha_row_portable(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t pixels,
                        int32_t level) {
  const uint32_t L = clamp_level(level);
  for (size_t i = 0; i < pixels; ++i) alpha_pixel(dst + i * 3, src + i * 3, alpha[i] + L);
}

void alpha_row_paletted_portable(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                                 const uint8_t* alpha, size_t pixels, int32_t level) {
  const uint32_t L = clamp_level(level);
  for (size_t i = 0; i < pixels; ++i) {
    alpha_pixel(dst + i * 3, palette + size_t{src_index[i]} * 4, alpha[i] + L);
  }
}

void fill_alpha_row_portable(uint8_t* dst, const uint8_t* coverage, size_t pixels, int32_t colour) {
  uint8_t c[3];
  put_colour_bytes(c, colour);
  for (size_t i = 0; i < pixels; ++i) alpha_pixel(dst + i * 3, c, coverage[i]);
}

constexpr BlendKernels kPortable{
    "portable",         level_row_portable,          level_row_paletted_portable,
    alpha_row_portable, alpha_row_paletted_portable, fill_alpha_row_portable,
};

#ifdef VOSTEL_BLEND_X86

// ---- x86-64: sixteen bytes (level) or sixteen pixels (alpha) at a time ----

// (256 s + d + w (d - s)) >> 8 for eight 16-bit lanes: s (256 - w) + d (w + 1) lies within
// 0 .. 65535 for w <= 255, so the wrapping 16-bit arithmetic gives it exactly.
inline __m128i mix16(__m128i s, __m128i d, __m128i w) {
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(s, 8), d),
                                    _mm_mullo_epi16(w, _mm_sub_epi16(d, s)));
  return _mm_srli_epi16(sum, 8);
}

// The mix of sixteen bytes, with a weight per byte.
inline __m128i mix8(__m128i s, __m128i d, __m128i w) {
  // Bytes are widened to 16-bit lanes with zeros and mixed as two halves of eight. Every mixed
  // lane is at most 255, so the saturating pack leaves it unchanged.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo =
      mix16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(w, zero));
  const __m128i hi =
      mix16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(w, zero));
  return _mm_packus_epi16(lo, hi);
}

void level_row_sse2(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t level) {
  // With w = L the mix is s (256 - L) + d (L + 1), the portable formula. Bytes after the last full
  // sixteen go through the portable kernel.
  const __m128i w = _mm_set1_epi8(static_cast<char>(clamp_level(level)));
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mix8(s, d, w));
  }
  level_row_portable(dst + i, src + i, bytes - i, level);
}

void level_row_paletted_sse2(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                             size_t pixels, int32_t level) {
  // Products s x take and d x keep are at most 255 x 256 = 65280, so the low half of the 16-bit
  // multiply and a logical shift give each shifted term exactly as the portable kernel does.
  const uint32_t L = clamp_level(level);
  const __m128i take = _mm_set1_epi16(static_cast<int16_t>(256 - L));
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(L + 1));
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint8_t colours[48];
  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    palette_row_to_bgr(colours, src_index + i, palette, 16);
    uint8_t* d = dst + i * 3;
    // Each 16-byte third is blended without regard to which channel a byte holds, because every
    // channel of a pixel uses the same weights.
    for (int k = 0; k < 3; ++k) {
      const __m128i s8 = _mm_load_si128(reinterpret_cast<const __m128i*>(colours + 16 * k));
      const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * k));
      auto half = [&](__m128i s16, __m128i d16) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, take), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, keep), 8));
      };
      const __m128i lo = half(_mm_unpacklo_epi8(s8, zero), _mm_unpacklo_epi8(d8, zero));
      const __m128i hi = half(_mm_unpackhi_epi8(s8, zero), _mm_unpackhi_epi8(d8, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), _mm_packus_epi16(lo, hi));
    }
  }
  level_row_paletted_portable(dst + i * 3, src_index + i, palette, pixels - i, level);
}

// Sources of sixteen pixels (48 bytes) for the alpha kernel.
struct BgrSource {
  const uint8_t* bytes;
  // Full-colour pixels already lie 48 bytes to a block, so the scratch buffer goes unused.
  const uint8_t* block(size_t i, uint8_t*) const { return bytes + i * 3; }
  const uint8_t* pixel(size_t i) const { return bytes + i * 3; }
};

struct PaletteSource {
  const uint8_t* index;
  const uint8_t* palette;
  // Converts sixteen indices into the caller's scratch, so the block it returns is valid only
  // until the next call.
  const uint8_t* block(size_t i, uint8_t* scratch) const {
    palette_row_to_bgr(scratch, index + i, palette, 16);
    return scratch;
  }
  const uint8_t* pixel(size_t i) const { return palette + size_t{index[i]} * 4; }
};

struct ColourSource {
  const uint8_t* pattern;  // 16 pixels of the colour
  const uint8_t* block(size_t, uint8_t*) const { return pattern; }
  const uint8_t* pixel(size_t) const { return pattern; }
};

// Channel byte k of the three 16-byte thirds of a 16-pixel block belongs to pixel (16 c + k) / 3.
__attribute__((target("ssse3"))) inline __m128i spread(__m128i per_pixel, int third) {
  static const int8_t kSpread[3][16] = {
      {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
      {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
      {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
  };
  // pshufb copies each pixel's mask or weight byte to that pixel's three channel bytes. Third 1
  // opens with pixel 5 twice because bytes 16 and 17 are pixel 5's green and red.
  return _mm_shuffle_epi8(per_pixel,
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpread[third])));
}

// Sixteen pixels at a time; a block wholly kept is not read, one wholly taken is copied.
template <typename Source>
__attribute__((target("ssse3"))) void alpha_rows_ssse3(uint8_t* dst, const Source& src,
                                                       const uint8_t* alpha, size_t pixels,
                                                       uint32_t level) {
  const __m128i L = _mm_set1_epi8(static_cast<char>(level));
  const __m128i high = _mm_set1_epi8(static_cast<char>(254));
  const __m128i low = _mm_set1_epi8(1);
  alignas(16) uint8_t scratch[48];
  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    // Saturating: a sum above 255 is kept as the sum itself would be.
    const __m128i T =
        _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)), L);
    // max(T, 254) == T exactly when T >= 254, and min(T, 1) == T exactly when T <= 1:
    // alpha_pixel's two cut-offs.
    const __m128i keep = _mm_cmpeq_epi8(_mm_max_epu8(T, high), T);
    const __m128i take = _mm_cmpeq_epi8(_mm_min_epu8(T, low), T);
    const int kept = _mm_movemask_epi8(keep);
    // When all sixteen pixels are kept, the source is not read, so a paletted block is not even
    // converted.
    if (kept == 0xFFFF) continue;
    const uint8_t* s = src.block(i, scratch);
    uint8_t* d = dst + i * 3;
    if (_mm_movemask_epi8(take) == 0xFFFF) {
      std::memcpy(d, s, 48);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * k));
      const __m128i keep_k = spread(keep, k);
      const __m128i take_k = spread(take, k);
      // The mix is computed for every byte. Bytes of taken pixels are then replaced by the source
      // and those of kept pixels by the old destination, matching alpha_pixel's early returns.
      __m128i r = mix8(s8, d8, spread(T, k));
      r = _mm_or_si128(_mm_and_si128(take_k, s8), _mm_andnot_si128(take_k, r));
      r = _mm_or_si128(_mm_and_si128(keep_k, d8), _mm_andnot_si128(keep_k, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), r);
    }
  }
  // Leftover pixels use alpha_pixel, whose unsaturated sum gives the same answer because any sum
  // from 254 up keeps.
  for (; i < pixels; ++i) alpha_pixel(dst + i * 3, src.pixel(i), alpha[i] + level);
}

void alpha_row_ssse3(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t pixels,
                     int32_t level) {
  alpha_rows_ssse3(dst, BgrSource{src}, alpha, pixels, clamp_level(level));
}

void alpha_row_paletted_ssse3(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                              const uint8_t* alpha, size_t pixels, int32_t level) {
  alpha_rows_ssse3(dst, PaletteSource{src_index, palette}, alpha, pixels, clamp_level(level));
}

void fill_alpha_row_ssse3(uint8_t* dst, const uint8_t* coverage, size_t pixels, int32_t colour) {
  alignas(16) uint8_t pattern[48];
  // Sixteen copies of the colour make a ready 48-byte block. Coverage serves as the alpha row, at
  // level 0.
  for (int p = 0; p < 16; ++p) put_colour_bytes(pattern + p * 3, colour);
  alpha_rows_ssse3(dst, ColourSource{pattern}, coverage, pixels, 0);
}

constexpr BlendKernels kWide{
    "ssse3",         level_row_sse2,           level_row_paletted_sse2,
    alpha_row_ssse3, alpha_row_paletted_ssse3, fill_alpha_row_ssse3,
};

// SSE2 is settled at compile time by the guard above. SSSE3 is tested on the running processor
// because the alpha kernels need it.
const BlendKernels& choose_kernels() { return __builtin_cpu_supports("ssse3") ? kWide : kPortable; }

#else

const BlendKernels& choose_kernels() { return kPortable; }

#endif

}  // namespace

const BlendKernels& blend_kernels_best() {
  // A function-local static, so the choice is made on the first call and every later call returns
  // the same set.
  static const BlendKernels& best = choose_kernels();
  return best;
}

const BlendKernels& blend_kernels_portable() { return kPortable; }

void blend_level_row(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t level) {
  blend_kernels_best().level_row(dst, src, bytes, level);
}

void blend_level_row_paletted(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                              size_t pixels, int32_t level) {
  blend_kernels_best().level_row_paletted(dst, src_index, palette, pixels, level);
}

void blend_alpha_row(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, size_t pixels,
                     int32_t level) {
  blend_kernels_best().alpha_row(dst, src, alpha, pixels, level);
}

void blend_alpha_row_paletted(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                              const uint8_t* alpha, size_t pixels, int32_t level) {
  blend_kernels_best().alpha_row_paletted(dst, src_index, palette, alpha, pixels, level);
}

void fill_alpha_row(uint8_t* dst, const uint8_t* coverage, size_t pixels, int32_t colour) {
  blend_kernels_best().fill_alpha_row(dst, coverage, pixels, colour);
}

void attenuate_alpha_row(uint8_t* dst_alpha, const uint8_t* t, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    // t 255 leaves dst as it is and t 0 makes it 0. Worked: t 127 on 200 gives 200 x 128 >> 8 =
    // 100.
    dst_alpha[i] = static_cast<uint8_t>((uint16_t{dst_alpha[i]} * (uint16_t{t[i]} + 1)) >> 8);
  }
}

void palette_row_to_bgr(uint8_t* dst, const uint8_t* src_index, const uint8_t* palette,
                        size_t pixels) {
  // Drops the fourth, reserved byte of each palette entry, leaving three bytes per pixel.
  for (size_t i = 0; i < pixels; ++i)
    std::memcpy(dst + i * 3, palette + size_t{src_index[i]} * 4, 3);
}

}  // namespace vostel
