// Damaged and hostile picture files by the thousand: cut short, bytes changed, sizes and counts
// made up. The readers must refuse or decode each one without reading or writing outside their
// buffers (the sanitizers watch) and in bounded time.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/picture_header.h"
#include "common/rc8.h"
#include "common/rct.h"
#include "picenc/picenc.h"

namespace vostel {
namespace {

// Valid files to start from: both formats, a difference picture, varied content.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<std::vector<uint8_t>> out;
  for (const uint32_t w : {1u, 3u, 17u, 64u}) {
    const uint32_t h = 9;
    std::vector<uint8_t> bgr(size_t{w} * h * 3);
    std::vector<uint8_t> indices(size_t{w} * h);
    for (size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<uint8_t>((i % 5 == 0) ? i : i / 7);
      bgr[i * 3] = indices[i];
      bgr[i * 3 + 1] = static_cast<uint8_t>(i % 3);
      bgr[i * 3 + 2] = static_cast<uint8_t>(i / 11);
    }
    out.push_back(picenc::rct_encode(w, h, bgr));
    out.push_back(picenc::rct_encode(w, h, bgr, "base.rct"));
    out.push_back(picenc::rc8_encode(w, h, picenc::grey_palette(), indices));
  }
  return out;
}

// Decodes with every reader; a picture that decodes has exactly its size.
void read_all_ways(const std::vector<uint8_t>& file) {
  if (const auto prefix = picture_header_read(file)) {
    EXPECT_GE(prefix->width, 1u);
    EXPECT_LE(prefix->width, kPictureSideMax);
    EXPECT_LE(prefix->height, kPictureSideMax);
  }
  if (const auto header = rct_read_header(file)) {
    std::vector<uint8_t> out(size_t{header->width} * header->height * 3);
    rct_decompress_into(*header, file, out);
  }
  if (const auto picture = rct_decode(file)) {
    EXPECT_EQ(picture->bgr.size(), size_t{picture->header.width} * picture->header.height * 3);
  }
  if (const auto header = rc8_read_header(file)) {
    std::vector<uint8_t> out(size_t{header->width} * header->height);
    rc8_decompress_into(*header, file, out);
  }
  if (const auto picture = rc8_decode(file)) {
    EXPECT_EQ(picture->indices.size(), size_t{picture->header.width} * picture->header.height);
  }
}

TEST(PictureDamageTest, TwoThousandDamagedStreamsNeverReachOutsideTheirBuffers) {
  const auto originals = seeds();
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> file = originals[random() % originals.size()];
    switch (random() % 4) {
      case 0:  // cut short anywhere
        file.resize(random() % (file.size() + 1));
        break;
      case 1:  // a few bytes changed in the data
        for (int k = 0; k < 1 + static_cast<int>(random() % 4); ++k) {
          file[random() % file.size()] = static_cast<uint8_t>(random());
        }
        break;
      case 2:  // a size field or the base name length made up
        file[8 + random() % 14] = static_cast<uint8_t>(random());
        break;
      default:  // codes of the largest counts thrown in
        for (int k = 0; k < 3 && file.size() > 30; ++k) {
          const size_t at = 20 + random() % (file.size() - 22);
          file[at] = static_cast<uint8_t>(random() % 2 ? 0xFF : 0x7F);
          file[at + 1] = 0xFF;
        }
        break;
    }
    read_all_ways(file);
  }
}

}  // namespace
}  // namespace vostel
