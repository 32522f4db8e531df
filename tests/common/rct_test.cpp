// RCT pictures as the games and the removal program store them: what the decoder makes of the
// format's own edge cases, and how it refuses damaged or hostile files.
#include "common/rct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picenc/picenc.h"

namespace vostel {
namespace {

// Each int is cut to a byte, so code bytes can be written as expressions without casts.
std::vector<uint8_t> u8s(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A file: magic, width, height, the data's size (as stored unless `size` is given), the data.
std::vector<uint8_t> rct(uint32_t w, uint32_t h, const std::vector<uint8_t>& data,
                         std::optional<uint32_t> size = std::nullopt, bool difference = false,
                         const std::vector<uint8_t>& base = {}) {
  // Bytes 0 to 7 are the magic, with '1' instead of '0' in the last byte for a difference picture.
  // Width, height and data size follow as little-endian words at offsets 8, 12 and 16.
  std::vector<uint8_t> f = u8s({0x96, 0xB6, 0x93, 0x4A, 'T', 'C', '0', difference ? '1' : '0'});
  for (const uint32_t v : {w, h, size.value_or(static_cast<uint32_t>(data.size()))}) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // A difference picture puts a 16-bit little-endian length and the base name bytes before the
  // data. Only the low 16 bits of base.size() are stored.
  if (difference) {
    f.push_back(static_cast<uint8_t>(base.size()));
    f.push_back(static_cast<uint8_t>(base.size() >> 8));
    f.insert(f.end(), base.begin(), base.end());
  }
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::vector<uint8_t> pixels(std::initializer_list<int> bgr) { return u8s(bgr); }

// The bytes are taken by value, so the caller's file is left whole.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// A base name of `chars` letters and its zero.
std::vector<uint8_t> long_name(size_t chars) {
  // long_name(259) is 260 bytes with its zero, the longest the decoder takes; long_name(260) is
  // refused.
  std::vector<uint8_t> name(chars, 'n');
  name.push_back(0);
  return name;
}

TEST(RctTest, LiteralRunsAndCopiesRebuildThePicture) {
  // 1 pixel raw, 1 literal pixel, then 2 pixels copied from distance -2 (index 1): the first two
  // repeat.
  const auto file = rct(4, 1, u8s({1, 2, 3, 0x00, 4, 5, 6, 0x80 | (1 << 2) | 1}));
  // error starts at a failure value, so the test sees a successful decode overwrite it with kNone.
  RctError error = RctError::kTruncated;
  const auto picture = rct_decode(file, &error);
  ASSERT_TRUE(picture) << rct_error_text(error);
  EXPECT_EQ(error, RctError::kNone);
  EXPECT_EQ(picture->header.kind, RctKind::kPlain);
  EXPECT_EQ(picture->bgr, pixels({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
}

TEST(RctTest, LongCopiesAndRunsTakeASixteenBitCount) {
  // 0xFF with count 0: 4 pixels from distance -2-4W, here W = 1: 6 pixels back.
  std::vector<uint8_t> data = u8s({9, 9, 9, 0x04});  // 1 + 5 literal pixels
  for (int i = 1; i <= 15; ++i) data.push_back(static_cast<uint8_t>(i));
  // 0xFF is 0x80 | (31 << 2) | 3: index 31 (-2-4W) and count field 3, which calls for the two
  // count bytes. Count 0 gives 4 pixels, so pixels 6 to 9 end the ten-pixel picture exactly.
  data.insert(data.end(), {0xFF, 0x00, 0x00});
  const auto copied = rct_decode(rct(1, 10, data));
  ASSERT_TRUE(copied);
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(copied->bgr[(6 + k) * 3 + c], copied->bgr[k * 3 + c]) << k;
    }
  }
  // 0x7F with count 0: a literal run of 128 pixels.
  std::vector<uint8_t> run = u8s({7, 7, 7, 0x7F, 0x00, 0x00});
  for (int i = 0; i < 128 * 3; ++i) run.push_back(static_cast<uint8_t>(i));
  // 129 = the first pixel plus the 128-pixel run.
  const auto literal = rct_decode(rct(129, 1, run));
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->bgr[3], 0);
  // The last byte of pixel 128 is run byte 383.
  EXPECT_EQ(literal->bgr[129 * 3 - 1], static_cast<uint8_t>(128 * 3 - 1));
}

TEST(RctTest, DifferencePicturesNameTheirBase) {
  const auto file =
      rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, u8s({'b', 'g', '.', 'r', 'c', 't', 0}));
  const auto picture = rct_decode(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->header.kind, RctKind::kDifference);
  EXPECT_EQ(picture->header.base_name, "bg.rct");
}

TEST(RctTest, DamagedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    RctError error;
  };
  std::vector<uint8_t> short_header = rct(1, 1, u8s({1, 2, 3}));
  // 15 bytes stop inside the 20-byte header of magic, width, height and size.
  short_header.resize(15);
  std::vector<uint8_t> other = rct(1, 1, u8s({1, 2, 3}));
  // Byte 7 set to '8' turns the magic into RC8's, which must be reported as the wrong magic, not
  // as damage.
  other[7] = '8';
  // A copy is 0x80 | (index << 2) | count - 1. Index 3 (-4) at pixel 1 reaches before the start.
  // Index 6 (3 - W) with W = 1 points two pixels ahead. 0x80 | 2 copies three pixels into a
  // two-pixel picture. 5000 x 5000 is refused as too large before any data is decoded. For "base
  // name cut off", 20 header bytes, 2 length bytes and 11 name bytes make 33, cut to 25.
  const std::vector<Case> cases = {
      {"header cut off", short_header, RctError::kTruncated},
      {"RC8 magic", other, RctError::kWrongMagic},
      {"width 0", rct(0, 5, u8s({1, 2, 3})), RctError::kEmpty},
      {"height 0", rct(5, 0, u8s({1, 2, 3})), RctError::kEmpty},
      {"4G x 4G", rct(0xFFFFFFFF, 0xFFFFFFFF, u8s({1, 2, 3})), RctError::kTooLarge},
      {"more pixels than the data can hold", rct(5000, 5000, u8s({1, 2, 3, 0xFF, 0xFF, 0xFF})),
       RctError::kTooLarge},
      {"size beyond the file", rct(2, 1, u8s({1, 2, 3, 0}), 400), RctError::kTruncated},
      {"no first pixel", rct(1, 1, u8s({1, 2})), RctError::kBadData},
      {"data end early", rct(3, 1, u8s({1, 2, 3, 0x00, 4, 5, 6})), RctError::kBadData},
      {"literal past the data", rct(3, 1, u8s({1, 2, 3, 0x01, 4, 5, 6})), RctError::kBadData},
      {"literal past the picture", rct(2, 1, u8s({1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9})),
       RctError::kBadData},
      {"copy before the start", rct(3, 1, u8s({1, 2, 3, 0x80 | (3 << 2)})), RctError::kBadData},
      {"copy past the picture", rct(2, 1, u8s({1, 2, 3, 0x80 | 2})), RctError::kBadData},
      {"copy from ahead (3-W with W = 1)", rct(1, 3, u8s({1, 2, 3, 0x80 | (6 << 2)})),
       RctError::kBadData},
      {"count cut off", rct(200, 1, u8s({1, 2, 3, 0x7F, 0x00})), RctError::kBadData},
      {"base name without its zero", rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, u8s({'a'})),
       RctError::kBadName},
      {"base name of length 0", rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, {}),
       RctError::kBadName},
      {"base name with a zero inside",
       rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, u8s({'a', 0, 'b', 0})), RctError::kBadName},
      {"base name of 260 characters", rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, long_name(260)),
       RctError::kBadName},
      {"base name cut off", cut(rct(1, 1, {}, std::nullopt, true, long_name(10)), 25),
       RctError::kTruncated},
      {"width above 32767", rct(32768, 1, u8s({1, 2, 3, 0xFF, 0xFF, 0xFF})), RctError::kTooLarge},
      {"height above 32767", rct(1, 32768, u8s({1, 2, 3, 0xFF, 0xFF, 0xFF})), RctError::kTooLarge},
  };
  for (const Case& c : cases) {
    RctError error = RctError::kNone;
    EXPECT_FALSE(rct_decode(c.file, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what << ": " << rct_error_text(error);
  }
}

TEST(RctTest, ALongestBaseNameIsTaken) {
  const auto picture = rct_decode(rct(1, 1, u8s({1, 2, 3}), std::nullopt, true, long_name(259)));
  ASSERT_TRUE(picture);
  // The 259 letters come back without the zero.
  EXPECT_EQ(picture->header.base_name, std::string(259, 'n'));
}

TEST(RctTest, DamagedDataKeepWhatWasDecodedBeforeTheFault) {
  // Two pixels, then a copy from 6 pixels back.
  const auto file = rct(4, 2, u8s({1, 2, 3, 0x00, 4, 5, 6, 0x80 | (5 << 2)}));
  const auto header = rct_read_header(file);
  ASSERT_TRUE(header);
  // 24 bytes filled with 0xEE, so any byte the decoder writes shows.
  std::vector<uint8_t> out(4 * 2 * 3, 0xEE);
  RctError error = RctError::kNone;
  EXPECT_FALSE(rct_decompress_into(*header, file, out, &error));
  EXPECT_EQ(error, RctError::kBadData);
  // Both decoded pixels are kept, and the fill is untouched where the failed copy would have
  // begun.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 7), pixels({1, 2, 3, 4, 5, 6, 0xEE}));
  // rct_decode returns no partial picture from the same file.
  EXPECT_FALSE(rct_decode(file));
}

// The distance table as the format defines it, in pixels: a + b x W.
constexpr std::pair<int, int> kDistances[32] = {
    {-1, 0}, {-2, 0}, {-3, 0}, {-4, 0},  {-5, 0},  {-6, 0},             // 0-5
    {3, -1}, {2, -1}, {1, -1}, {0, -1},  {-1, -1}, {-2, -1}, {-3, -1},  // 6-12
    {3, -2}, {2, -2}, {1, -2}, {0, -2},  {-1, -2}, {-2, -2}, {-3, -2},  // 13-19
    {3, -3}, {2, -3}, {1, -3}, {0, -3},  {-1, -3}, {-2, -3}, {-3, -3},  // 20-26
    {2, -4}, {1, -4}, {0, -4}, {-1, -4}, {-2, -4}};                     // 27-31

TEST(RctTest, EveryCopyCodeTakesItsDistanceFromTheTable) {
  for (const uint32_t w : {7u, 10u}) {
    for (uint32_t index = 0; index < 32; ++index) {
      // Five rows of distinct pixels, then three pixels copied.
      const size_t start = 5 * w;
      std::vector<uint8_t> model;
      for (size_t i = 0; i < start * 3; ++i) model.push_back(static_cast<uint8_t>(i * 7 + i / 3));
      // The first pixel goes raw as three bytes, and the rest of the five rows as literals.
      std::vector<uint8_t> data(model.begin(), model.begin() + 3);
      picenc::rct_put_literal(data, {model.begin() + 3, model.end()});
      picenc::rct_put_copy(data, index, 3);
      // Five rows leave room for every entry: the farthest, -2-4W, lands at W - 2. With W >= 7 the
      // forward entry 3 - W still points back.
      const int64_t d = kDistances[index].first + int64_t{kDistances[index].second} * w;
      for (size_t k = 0; k < 3 * 3; ++k) {
        // 3 * d turns pixels into bytes. Copying one byte at a time matches the decoder even when
        // source and target overlap, as with -1.
        model.push_back(model[static_cast<size_t>(static_cast<int64_t>(model.size()) + 3 * d)]);
      }
      const uint32_t h = 6;
      model.resize(size_t{w} * h * 3, 0);
      // The rest of the last row as one literal run of black.
      const size_t rest = w * h - (start + 3);
      picenc::rct_put_literal(data, std::vector<uint8_t>(rest * 3, 0));
      const auto picture = rct_decode(picenc::rct_file(w, h, data));
      ASSERT_TRUE(picture) << "W " << w << " index " << index;
      EXPECT_EQ(picture->bgr, model) << "W " << w << " index " << index;
    }
  }
}

// A picture with flat areas, gradients and repeats, so that every kind of code is used.
std::vector<uint8_t> test_picture(uint32_t w, uint32_t h, uint32_t seed) {
  std::vector<uint8_t> bgr(size_t{w} * h * 3);
  uint32_t state = seed;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      state = state * 1103515245u + 12345u;
      uint8_t* p = &bgr[(size_t{y} * w + x) * 3];
      const uint32_t kind = (x / 7 + y / 5 + seed) % 4;
      p[0] = static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? x : kind == 2 ? state >> 24 : x % 3);
      p[1] = static_cast<uint8_t>(kind == 3 ? y % 2 : y);
      p[2] = static_cast<uint8_t>(kind == 2 ? state >> 16 : 9);
    }
  }
  return bgr;
}

TEST(RctTest, EncodedPicturesDecodeToThemselves) {
  struct Case {
    uint32_t w, h;
    std::vector<uint8_t> bgr;
  };
  std::vector<Case> cases;
  // Widths 1 to 5 keep rows shorter than the table's row offsets, and 641 gives long rows.
  for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 641u}) cases.push_back({w, 13, test_picture(w, 13, w)});
  // One colour: copies of the longest kind (65539 pixels) and beyond.
  cases.push_back({300, 300, std::vector<uint8_t>(300 * 300 * 3, 0x5A)});
  // No pixel like another before it: literal runs of 128 pixels and of more than one code holds.
  std::vector<uint8_t> noise(70000 * 3);
  for (size_t i = 0; i < noise.size(); i += 3) {
    const uint32_t n = static_cast<uint32_t>(i / 3) * 2654435761u;
    noise[i] = static_cast<uint8_t>(n >> 8);
    noise[i + 1] = static_cast<uint8_t>(i / 3);
    noise[i + 2] = static_cast<uint8_t>(i / 3 >> 8);
  }
  cases.push_back({1000, 70, noise});
  // 129 pixels are a first pixel and exactly 128 more, the length at which the 0x7F form with its
  // count bytes begins.
  cases.push_back({129, 1, std::vector<uint8_t>(noise.begin(), noise.begin() + 129 * 3)});
  for (const Case& c : cases) {
    const auto file = picenc::rct_encode(c.w, c.h, c.bgr);
    const auto picture = rct_decode(file);
    ASSERT_TRUE(picture) << c.w << " x " << c.h;
    EXPECT_TRUE(picture->bgr == c.bgr) << c.w << " x " << c.h;
  }
  // The flat picture is a first pixel and a few long copies.
  EXPECT_LT(picenc::rct_encode(300, 300, cases[6].bgr).size(), 40u);
}

}  // namespace
}  // namespace vostel
