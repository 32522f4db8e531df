// The blend kernels against the formulas they stand for, written once here as one line each:
// every (source, destination, level) and every (source, destination, transparency, level), for
// the wide kernels of this machine and for the portable ones, and rows of mixed transparencies
// of every length around the wide kernels' block size.
#include "graphics/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vostel {
namespace {

// L weights the destination. L 0 gives (d + 256s) >> 8, which is s, and L 255 gives (256d + s) >>
// 8, which is d. For s 200, d 10 and L 128 the result is (1290 + 25600) >> 8 = 105.
uint8_t ref_level(uint32_t s, uint32_t d, uint32_t L) { return (d * (L + 1) + s * (256 - L)) >> 8; }
// Each term is shifted on its own, so the result can be one below ref_level. With s 1, d 1 and L
// 127, this gives 0 + 0 = 0 where ref_level gives 257 >> 8 = 1.
uint8_t ref_level_paletted(uint32_t s, uint32_t d, uint32_t L) {
  return ((s * (256 - L)) >> 8) + ((d * (L + 1)) >> 8);
}
// Only the sum T = t + L matters. From 254 up the destination is kept, at 1 or below the source is
// copied, and in between the weights are those of ref_level with T as the level. For example t 100
// and L 28 match the ref_level example and give 105.
uint8_t ref_alpha(uint32_t s, uint32_t d, uint32_t t, uint32_t L) {
  const uint32_t T = t + L;
  return T >= 254 ? d : T <= 1 ? s : (s * (256 - T) + d * (T + 1)) >> 8;
}

// The first differing byte, or -1 when the rows agree.
ptrdiff_t first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  // memcmp is the quick test for a whole row; mismatch is run only when the rows differ, to find
  // the index of the first differing byte.
  if (std::memcmp(got.data(), want.data(), want.size()) == 0) return -1;
  return std::mismatch(want.begin(), want.end(), got.begin()).first - want.begin();
}

std::vector<const BlendKernels*> kernel_sets() {
  std::vector<const BlendKernels*> sets{&blend_kernels_portable()};
  // The portable kernels are always tested. The best set is added only when it is a different one,
  // so a machine without wide kernels does not test the same set twice.
  if (&blend_kernels_best() != &blend_kernels_portable()) sets.push_back(&blend_kernels_best());
  return sets;
}

// 65536 channel bytes holding every (s, d) pair: byte b has s = b >> 8 and d = b & 255 (one more
// pixel's worth of padding makes the count a whole number of pixels).
constexpr size_t kPairPixels = (65536 + 2) / 3;
// This is 21846 pixels, or 65538 bytes. The two padding bytes at 65536 and 65537 give s = 0 (256
// truncated to a byte) with d = 0 and d = 1, pairs already covered.
constexpr size_t kPairBytes = kPairPixels * 3;
uint8_t pair_s(size_t b) { return static_cast<uint8_t>(b >> 8); }
uint8_t pair_d(size_t b) { return static_cast<uint8_t>(b); }

TEST(BlendTest, LevelRowsMatchTheFormulaForEverySourceDestinationAndLevel) {
  std::vector<uint8_t> src(kPairBytes), dst0(kPairBytes), dst(kPairBytes), want(kPairBytes);
  for (size_t b = 0; b < kPairBytes; ++b) {
    src[b] = pair_s(b);
    dst0[b] = pair_d(b);
  }
  for (uint32_t L = 0; L < 256; ++L) {
    for (size_t b = 0; b < kPairBytes; ++b) want[b] = ref_level(src[b], dst0[b], L);
    for (const BlendKernels* k : kernel_sets()) {
      // Every kernel set starts from the same unblended destination, so one expected row serves
      // them all.
      dst = dst0;
      k->level_row(dst.data(), src.data(), kPairBytes, static_cast<int32_t>(L));
      const ptrdiff_t at = first_difference(dst, want);
      // The streamed message is evaluated only when the assertion fails, so at is then a real
      // index into src and dst0.
      ASSERT_EQ(at, -1) << k->name << " L " << L << " s " << int{src[at]} << " d " << int{dst0[at]};
    }
  }
}

TEST(BlendTest, PalettedLevelRowsMatchTheirOwnFormula) {
  // Entry i has blue i, green 255 - i, red i ^ 0x5A: every channel meets every index value.
  std::vector<uint8_t> palette(1024);
  for (uint32_t i = 0; i < 256; ++i) {
    palette[i * 4] = static_cast<uint8_t>(i);
    palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
    palette[i * 4 + 2] = static_cast<uint8_t>(i ^ 0x5A);
  }
  std::vector<uint8_t> index(65536), src(65536 * 3), dst0(65536 * 3), dst(65536 * 3),
      want(65536 * 3);
  // Pixel p has index p >> 8 and all three destination channels set to p & 255, so every index
  // meets every destination value.
  for (size_t p = 0; p < 65536; ++p) {
    index[p] = static_cast<uint8_t>(p >> 8);
    std::memcpy(&src[p * 3], &palette[size_t{index[p]} * 4], 3);
    std::memset(&dst0[p * 3], static_cast<int>(p & 255), 3);
  }
  for (uint32_t L = 0; L < 256; ++L) {
    for (size_t b = 0; b < want.size(); ++b) want[b] = ref_level_paletted(src[b], dst0[b], L);
    for (const BlendKernels* k : kernel_sets()) {
      dst = dst0;
      k->level_row_paletted(dst.data(), index.data(), palette.data(), 65536,
                            static_cast<int32_t>(L));
      const ptrdiff_t at = first_difference(dst, want);
      ASSERT_EQ(at, -1) << k->name << " L " << L << " s " << int{src[at]} << " d " << int{dst0[at]};
    }
  }
}

TEST(BlendTest, AlphaRowsMatchTheFormulaForEverySourceDestinationTransparencyAndLevel) {
  std::vector<uint8_t> src(kPairBytes), dst0(kPairBytes), dst(kPairBytes), want(kPairBytes);
  std::vector<uint8_t> alpha(kPairPixels);
  for (size_t b = 0; b < kPairBytes; ++b) {
    src[b] = pair_s(b);
    dst0[b] = pair_d(b);
  }
  // The formula sees only t + L: one expected row serves every pair with that sum.
  for (uint32_t sum = 0; sum <= 510; ++sum) {
    // This is the smallest t that keeps L = sum - t within 255. For sum 300, t runs from 45 (L
    // 255) to 255 (L 45).
    const uint32_t first_t = sum > 255 ? sum - 255 : 0;
    for (size_t b = 0; b < kPairBytes; ++b) {
      want[b] = ref_alpha(src[b], dst0[b], first_t, sum - first_t);
    }
    for (uint32_t t = first_t; t <= sum && t < 256; ++t) {
      const uint32_t L = sum - t;
      std::memset(alpha.data(), static_cast<int>(t), alpha.size());
      for (const BlendKernels* k : kernel_sets()) {
        std::memcpy(dst.data(), dst0.data(), kPairBytes);
        k->alpha_row(dst.data(), src.data(), alpha.data(), kPairPixels, static_cast<int32_t>(L));
        const ptrdiff_t at = first_difference(dst, want);
        ASSERT_EQ(at, -1) << k->name << " t " << t << " L " << L << " s " << int{src[at]} << " d "
                          << int{dst0[at]};
      }
    }
  }
}

TEST(BlendTest, PalettedAlphaRowsAndColourFillsMatchTheFormula) {
  std::vector<uint8_t> palette(1024);
  for (uint32_t i = 0; i < 256; ++i) {
    palette[i * 4] = static_cast<uint8_t>(i);
    palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
    palette[i * 4 + 2] = static_cast<uint8_t>(i * 7);
  }
  std::vector<uint8_t> index(65536), src(65536 * 3), dst0(65536 * 3), dst(65536 * 3),
      want(65536 * 3), alpha(65536);
  for (size_t p = 0; p < 65536; ++p) {
    index[p] = static_cast<uint8_t>(p >> 8);
    std::memcpy(&src[p * 3], &palette[size_t{index[p]} * 4], 3);
    std::memset(&dst0[p * 3], static_cast<int>(p & 255), 3);
  }
  // Every sum of transparency and level, reached both ways.
  for (uint32_t t = 0; t < 256; ++t) {
    // Levels 0 and 255, together with every t, give every sum from 0 through 510.
    for (uint32_t L : {0u, 255u}) {
      std::memset(alpha.data(), static_cast<int>(t), alpha.size());
      for (size_t b = 0; b < want.size(); ++b) want[b] = ref_alpha(src[b], dst0[b], t, L);
      for (const BlendKernels* k : kernel_sets()) {
        dst = dst0;
        k->alpha_row_paletted(dst.data(), index.data(), palette.data(), alpha.data(), 65536,
                              static_cast<int32_t>(L));
        ASSERT_EQ(first_difference(dst, want), -1) << k->name << " t " << t << " L " << L;
      }
    }
  }
  // Every (colour channel, destination, coverage): the fill is the alpha blend of the colour.
  std::vector<uint8_t> cover(256), row0(256 * 3), row(256 * 3), expected(256 * 3);
  for (uint32_t d = 0; d < 256; ++d) std::memset(&row0[d * 3], static_cast<int>(d), 3);
  for (uint32_t c = 0; c < 256; ++c) {
    const uint8_t bgr[3] = {static_cast<uint8_t>(c ^ 0x33), static_cast<uint8_t>(255 - c),
                            static_cast<uint8_t>(c)};
    // colour holds red in its low byte and blue in bits 16 to 23. Rows store blue first, so the
    // expected byte b takes bgr[b % 3].
    const int32_t colour = bgr[2] | bgr[1] << 8 | bgr[0] << 16;
    for (uint32_t t = 0; t < 256; ++t) {
      std::memset(cover.data(), static_cast<int>(t), cover.size());
      // With level 0 the fill must equal an alpha blend of the colour in which the coverage acts
      // as the transparency.
      for (size_t b = 0; b < row.size(); ++b) expected[b] = ref_alpha(bgr[b % 3], row0[b], t, 0);
      for (const BlendKernels* k : kernel_sets()) {
        row = row0;
        k->fill_alpha_row(row.data(), cover.data(), 256, colour);
        ASSERT_EQ(first_difference(row, expected), -1) << k->name << " c " << c << " t " << t;
      }
    }
  }
}

TEST(BlendTest, MixedTransparenciesOfEveryRowLengthAndStart) {
  std::mt19937 random(12345);
  std::vector<uint8_t> src(300 * 3), dst0(300 * 3), dst(300 * 3), alpha(300);
  for (const BlendKernels* k : kernel_sets()) {
    for (int round = 0; round < 4000; ++round) {
      // The start (0 to 19) and length (0 to 69) stay within the 300-pixel buffers. Bytes outside
      // the range must come out unchanged, which the check below tests byte by byte.
      const size_t start = random() % 20;
      const size_t n = random() % 70;
      // Every third round uses level 0; the others use a random level.
      const uint32_t L = round % 3 == 0 ? 0 : random() % 256;
      for (uint8_t& b : src) b = static_cast<uint8_t>(random());
      for (uint8_t& b : dst0) b = static_cast<uint8_t>(random());
      // Half the rounds soft-edged runs of opaque and transparent, as pictures have them.
      for (size_t i = 0; i < alpha.size(); ++i) {
        const uint32_t r = random();
        // Odd rounds are fully random. Even rounds switch between 0 and 255 every 20 pixels, with
        // about one pixel in eight replaced by a byte taken from a random value.
        alpha[i] = round % 2 ? static_cast<uint8_t>(r) : (r % 8 == 0 ? r >> 8 : (i / 20) % 2 * 255);
      }
      dst = dst0;
      k->alpha_row(dst.data() + start * 3, src.data() + start * 3, alpha.data() + start, n,
                   static_cast<int32_t>(L));
      for (size_t b = 0; b < dst.size(); ++b) {
        const size_t p = b / 3;
        const uint8_t want =
            p >= start && p < start + n ? ref_alpha(src[b], dst0[b], alpha[p], L) : dst0[b];
        ASSERT_EQ(dst[b], want) << k->name << " round " << round << " byte " << b;
      }
    }
  }
}

TEST(BlendTest, LevelsOutsideTheRangeAreTheNearestLevel) {
  uint8_t src[48], dst[48];
  for (const BlendKernels* k : kernel_sets()) {
    // Out-of-range levels must act as the nearest level: -5 as 0 and 300 as 255.
    for (const auto& [given, meant] : {std::pair{-5, 0}, std::pair{300, 255}}) {
      std::memset(src, 200, sizeof src);
      std::memset(dst, 10, sizeof dst);
      k->level_row(dst, src, sizeof dst, given);
      // Only the row's last byte is compared with the clamped-level formula.
      EXPECT_EQ(dst[47], ref_level(200, 10, static_cast<uint32_t>(meant))) << k->name;
    }
  }
}

TEST(BlendTest, AttenuatedAlphaMatchesTheFormula) {
  std::vector<uint8_t> d(65536), t(65536);
  for (size_t i = 0; i < 65536; ++i) {
    d[i] = static_cast<uint8_t>(i >> 8);
    t[i] = static_cast<uint8_t>(i);
  }
  attenuate_alpha_row(d.data(), t.data(), d.size());
  // The value is d * (t + 1) >> 8, with d taken from the index's high byte and t from its low
  // byte. For d 128, t 255 gives 128 and t 0 gives 0.
  for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(d[i], ((i >> 8) * ((i & 255) + 1)) >> 8) << i;
}

}  // namespace
}  // namespace vostel
