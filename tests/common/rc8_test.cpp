// RC8 pictures, the games' paletted format: the decoder against the format's own examples and
// distance table, pictures from our encoder, and damaged files.
#include "common/rc8.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/byte_reader.h"
#include "picenc/picenc.h"

namespace vostel {
namespace {

// Each int is cut to a byte, so tests can write codes such as 0x80 | (1 << 3) without casts.
std::vector<uint8_t> u8s(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A file around `data`, with the grey ramp and the data's size unless `size` is given.
std::vector<uint8_t> rc8(uint32_t w, uint32_t h, const std::vector<uint8_t>& data,
                         std::optional<uint32_t> size = std::nullopt) {
  // Bytes 16 to 19 hold the data size, low byte first; overwriting them lets a test claim a size
  // other than the data's real length.
  std::vector<uint8_t> f = picenc::rc8_file(w, h, picenc::grey_palette(), data);
  if (size) {
    f[16] = static_cast<uint8_t>(*size);
    f[17] = static_cast<uint8_t>(*size >> 8);
    f[18] = static_cast<uint8_t>(*size >> 16);
    f[19] = static_cast<uint8_t>(*size >> 24);
  }
  return f;
}

TEST(Rc8Test, TheFormatsOwnExampleDecodesAsWritten) {
  // W = 4, H = 1: the byte 5, then 0x80: three bytes copied from distance -1.
  const auto picture = rc8_decode(rc8(4, 1, u8s({5, 0x80})));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->indices, u8s({5, 5, 5, 5}));
}

TEST(Rc8Test, ThePaletteAndLongCodesAreRead) {
  std::array<uint8_t, 768> palette{};
  palette[3 * 7] = 10;  // index 7: blue 10, green 20, red 30
  palette[3 * 7 + 1] = 20;
  palette[3 * 7 + 2] = 30;
  // 0xFF with count 0: 10 bytes from -2-2W; 0x7F with count 0: 128 literal bytes.
  std::vector<uint8_t> data = u8s({7, 0x7F, 0, 0});
  for (int i = 0; i < 128; ++i) data.push_back(static_cast<uint8_t>(i));
  // A copy of 10 from -2-2W = -8 (W = 3) fills pixels 129 to 138 from 121 onward. The two-byte
  // literal 0x01 1 2 then ends the picture at 1 + 128 + 10 + 2 = 141 = 3 x 47 pixels.
  data.insert(data.end(), {0xFF, 0x00, 0x00, 0x01, 1, 2});
  const auto picture = rc8_decode(picenc::rc8_file(3, 47, palette, data));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->header.palette[21], 10);
  EXPECT_EQ(picture->header.palette[23], 30);
  EXPECT_EQ(picture->indices[0], 7);
  EXPECT_EQ(picture->indices[128], 127);
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(picture->indices[129 + k], picture->indices[121 + k]);
}

// The distance table as the format defines it, in pixels: a + b x W.
constexpr std::pair<int, int> kDistances[16] = {
    {-1, 0},  {-2, 0},  {-3, 0},  {-4, 0}, {3, -1}, {2, -1}, {1, -1},  {0, -1},
    {-1, -1}, {-2, -1}, {-3, -1}, {2, -2}, {1, -2}, {0, -2}, {-1, -2}, {-2, -2}};

TEST(Rc8Test, EveryCopyCodeTakesItsDistanceFromTheTable) {
  for (const uint32_t w : {5u, 9u}) {
    for (uint32_t index = 0; index < 16; ++index) {
      // Three full rows come first, so even the farthest entry, -2-2W, lands at W - 2 >= 3, inside
      // what is already decoded.
      const size_t start = 3 * w;
      std::vector<uint8_t> model;
      for (size_t i = 0; i < start; ++i) model.push_back(static_cast<uint8_t>(i * 5 + 1));
      // The first value is the raw first pixel, and the rest of the three rows follow as literals.
      std::vector<uint8_t> data(model.begin(), model.begin() + 1);
      picenc::rc8_put_literal(data, {model.begin() + 1, model.end()});
      picenc::rc8_put_copy(data, index, 4);
      const int64_t d = kDistances[index].first + int64_t{kDistances[index].second} * w;
      for (size_t k = 0; k < 4; ++k) {
        // The expected values are built one at a time, so a copy that overlaps its own output, as
        // with distance -1, repeats values it has just written.
        model.push_back(model[static_cast<size_t>(static_cast<int64_t>(model.size()) + d)]);
      }
      const uint32_t h = 5;
      // This is counted before the resize: 5W minus the 3W + 4 pixels so far. That remainder is
      // zero in the model and one literal run of zeros in the data.
      const size_t rest = w * h - model.size();
      model.resize(size_t{w} * h, 0);
      picenc::rc8_put_literal(data, std::vector<uint8_t>(rest, 0));
      const auto picture = rc8_decode(rc8(w, h, data));
      ASSERT_TRUE(picture) << "W " << w << " index " << index;
      EXPECT_EQ(picture->indices, model) << "W " << w << " index " << index;
    }
  }
}

TEST(Rc8Test, EncodedPicturesDecodeToThemselves) {
  struct Case {
    uint32_t w, h;
    std::vector<uint8_t> indices;
  };
  std::vector<Case> cases;
  for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 641u}) {
    std::vector<uint8_t> indices(size_t{w} * 11);
    for (size_t i = 0; i < indices.size(); ++i) {
      const size_t x = i % w, y = i / w;
      // Blocks where (x / 4 + y / 3) % 3 == 0 are flat 200 and invite copies; elsewhere the values
      // change with x and y.
      indices[i] = static_cast<uint8_t>((x / 4 + y / 3) % 3 == 0 ? 200 : (x * 31 + y * y) >> 1);
    }
    cases.push_back({w, 11, indices});
  }
  cases.push_back({300, 300, std::vector<uint8_t>(300 * 300, 3)});
  std::vector<uint8_t> noise(70000);
  for (size_t i = 0; i < noise.size(); ++i) {
    noise[i] = static_cast<uint8_t>((static_cast<uint32_t>(i) * 2654435761u) >> 24);
  }
  cases.push_back({700, 100, noise});
  for (const Case& c : cases) {
    const auto picture =
        rc8_decode(picenc::rc8_encode(c.w, c.h, picenc::grey_palette(), c.indices));
    ASSERT_TRUE(picture) << c.w << " x " << c.h;
    EXPECT_TRUE(picture->indices == c.indices) << c.w << " x " << c.h;
  }
  // cases[6] is the flat 300 x 300 picture after the six widths. Its 90000 equal pixels must
  // compress below 20 bytes, which needs long copies rather than literals.
  EXPECT_LT(picenc::rc8_compress(300, 300, cases[6].indices).size(), 20u);
}

TEST(Rc8Test, DamagedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    PictureError error;
  };
  std::vector<uint8_t> short_palette = rc8(1, 1, u8s({1}));
  // 500 bytes is fewer than the 768 palette bytes alone, so the palette cannot be complete.
  short_palette.resize(500);
  std::vector<uint8_t> rct = rc8(1, 1, u8s({1}));
  // Bytes 4 and 5 set to 'T' 'C' turn the magic into RCT's.
  rct[4] = 'T';
  rct[5] = 'C';
  // 0x00 and 0x01 are literal runs of one and two, 0x80 alone copies three, and 0x80 | (i << 3)
  // copies from table index i. Index 1 (-2) at pixel 1 reaches before pixel 0. Index 4 (3 - W)
  // with W = 2 points one pixel ahead. 0x7F with only one count byte after it ends mid-count.
  const std::vector<Case> cases = {
      {"palette cut off", short_palette, PictureError::kTruncated},
      {"RCT magic", rct, PictureError::kWrongMagic},
      {"width 0", rc8(0, 1, u8s({1})), PictureError::kEmpty},
      {"height above 32767", rc8(1, 32768, u8s({1, 0xFF, 0xFF, 0xFF})), PictureError::kTooLarge},
      {"more pixels than the data can hold", rc8(5000, 5000, u8s({1, 0xFF, 0xFF, 0xFF})),
       PictureError::kTooLarge},
      {"size beyond the file", rc8(2, 1, u8s({1, 0}), 3), PictureError::kTruncated},
      {"no first pixel", rc8(1, 1, {}), PictureError::kBadData},
      {"data end early", rc8(3, 1, u8s({1, 0x00, 2})), PictureError::kBadData},
      {"literal past the picture", rc8(2, 1, u8s({1, 0x01, 2, 3})), PictureError::kBadData},
      {"copy before the start", rc8(4, 1, u8s({1, 0x80 | (1 << 3)})), PictureError::kBadData},
      {"copy past the picture", rc8(3, 1, u8s({1, 0x80})), PictureError::kBadData},
      {"copy from ahead (3-W with W = 2)", rc8(2, 3, u8s({1, 0x00, 2, 0x80 | (4 << 3)})),
       PictureError::kBadData},
      {"count cut off", rc8(200, 1, u8s({1, 0x7F, 0x00})), PictureError::kBadData},
  };
  // error starts at kNone, so a decoder that fails without giving a reason is caught, and each
  // case must give its own reason, not just any failure.
  for (const Case& c : cases) {
    PictureError error = PictureError::kNone;
    EXPECT_FALSE(rc8_decode(c.file, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what << ": " << picture_error_text(error);
  }
}

TEST(Rc8Test, DamagedDataKeepWhatWasDecodedBeforeTheFault) {
  // First pixel 9, a two-byte literal 8 7, then a copy with index 3 (-4) at pixel 3, which reaches
  // before pixel 0.
  const auto file = rc8(4, 2, u8s({9, 0x01, 8, 7, 0x80 | (3 << 3)}));
  const auto header = rc8_read_header(file);
  ASSERT_TRUE(header);
  std::vector<uint8_t> out(8, 0xEE);
  // The three decoded pixels stay in out and the rest keep their 0xEE fill, so nothing is written
  // past the fault.
  EXPECT_FALSE(rc8_decompress_into(*header, file, out));
  EXPECT_EQ(out, u8s({9, 8, 7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

}  // namespace
}  // namespace vostel
