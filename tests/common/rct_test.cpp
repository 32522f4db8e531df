// RCT pictures as the games and the removal program store them: what the decoder makes of the
// format's own edge cases, and how it refuses damaged or hostile files.
#include "common/rct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostel {
namespace {

std::vector<uint8_t> u8s(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A file: magic, width, height, the data's size (as stored unless `size` is given), the data.
std::vector<uint8_t> rct(uint32_t w, uint32_t h, const std::vector<uint8_t>& data,
                         std::optional<uint32_t> size = std::nullopt, bool difference = false,
                         const std::vector<uint8_t>& base = {}) {
  std::vector<uint8_t> f = u8s({0x96, 0xB6, 0x93, 0x4A, 'T', 'C', '0', difference ? '1' : '0'});
  for (const uint32_t v : {w, h, size.value_or(static_cast<uint32_t>(data.size()))}) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  if (difference) {
    f.push_back(static_cast<uint8_t>(base.size()));
    f.push_back(static_cast<uint8_t>(base.size() >> 8));
    f.insert(f.end(), base.begin(), base.end());
  }
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::vector<uint8_t> pixels(std::initializer_list<int> bgr) { return u8s(bgr); }

TEST(RctTest, LiteralRunsAndCopiesRebuildThePicture) {
  // 1 pixel raw, 1 literal pixel, then 2 pixels copied from distance -2 (index 1): the first two
  // repeat.
  const auto file = rct(4, 1, u8s({1, 2, 3, 0x00, 4, 5, 6, 0x80 | (1 << 2) | 1}));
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
  const auto literal = rct_decode(rct(129, 1, run));
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->bgr[3], 0);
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
  short_header.resize(15);
  std::vector<uint8_t> other = rct(1, 1, u8s({1, 2, 3}));
  other[7] = '8';
  const std::vector<Case> cases = {
      {"header cut off", short_header, RctError::kTruncated},
      {"RC8 magic", other, RctError::kNotRct},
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
       RctError::kBadData},
  };
  for (const Case& c : cases) {
    RctError error = RctError::kNone;
    EXPECT_FALSE(rct_decode(c.file, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what << ": " << rct_error_text(error);
  }
}

}  // namespace
}  // namespace vostel
