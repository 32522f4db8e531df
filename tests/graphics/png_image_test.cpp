// PNG pictures through the engine's colour rules: every colour type with and without a tRNS
// chunk, interlaced as plain, and the depths and damage it refuses.
#include "graphics/png_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "support/png_fixture.h"

namespace vostel {
namespace {

using test::PngFixture;

// Two pixels of each kind; the first is the one a tRNS chunk names.
struct ColourCase {
  const char* what;
  // Width, height, colour type, depth, interlace flag, samples, then an optional palette, palette
  // transparencies and a transparent key.
  PngFixture png;
  std::vector<uint8_t> bgr;    // expected colours
  std::vector<uint8_t> alpha;  // expected transparencies; empty: no alpha page
};

// Colours come back in blue, green, red order, and transparency is 255 minus opacity. A tRNS key
// or entry on the first pixel gives 255, and palette alpha 64 gives 191.
std::vector<ColourCase> colour_cases() {
  const std::vector<uint16_t> grey_key{10};
  const std::vector<uint16_t> rgb_key{1, 2, 3};
  return {
      {"grey", {2, 1, 0, 8, false, {10, 200}}, {10, 10, 10, 200, 200, 200}, {}},
      {"grey, tRNS",
       {2, 1, 0, 8, false, {10, 200}, {}, {}, grey_key},
       {10, 10, 10, 200, 200, 200},
       {255, 0}},
      {"RGB", {2, 1, 2, 8, false, {1, 2, 3, 4, 5, 6}}, {3, 2, 1, 6, 5, 4}, {}},
      {"RGB, tRNS",
       {2, 1, 2, 8, false, {1, 2, 3, 1, 2, 4}, {}, {}, rgb_key},
       {3, 2, 1, 4, 2, 1},
       {255, 0}},
      {"palette",
       {2, 1, 3, 8, false, {1, 0}, {10, 20, 30, 40, 50, 60}},
       {60, 50, 40, 30, 20, 10},
       {}},
      // Alphas for index 0 only: index 1 lies beyond the tRNS count and is opaque.
      {"palette, tRNS",
       {2, 1, 3, 8, false, {0, 1}, {10, 20, 30, 40, 50, 60}, {64}},
       {30, 20, 10, 60, 50, 40},
       {191, 0}},
      {"grey + alpha", {2, 1, 4, 8, false, {7, 255, 9, 0}}, {7, 7, 7, 9, 9, 9}, {0, 255}},
      {"RGBA", {2, 1, 6, 8, false, {1, 2, 3, 200, 4, 5, 6, 55}}, {3, 2, 1, 6, 5, 4}, {55, 200}},
  };
}

TEST(PngImageTest, EveryColourTypeFollowsTheEnginesRules) {
  for (const ColourCase& c : colour_cases()) {
    std::string why;
    const auto picture = png_decode(test::png_file(c.png), &why);
    ASSERT_TRUE(picture) << c.what << ": " << why;
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->bgr, c.bgr) << c.what;
    EXPECT_EQ(picture->has_alpha, !c.alpha.empty()) << c.what;
    EXPECT_EQ(picture->alpha, c.alpha) << c.what;
  }
}

// Index 1 is the second entry, (40, 50, 60), shown as 60, 50, 40; indices 2 and 200 lie past both
// entries.
TEST(PngImageTest, APaletteIndexBeyondThePaletteIsBlack) {
  // libpng writes the indices as given; the palette has two entries.
  const auto picture =
      png_decode(test::png_file({3, 1, 3, 8, false, {1, 2, 200}, {10, 20, 30, 40, 50, 60}}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, (std::vector<uint8_t>{60, 50, 40, 0, 0, 0, 0, 0, 0}));
}

TEST(PngImageTest, Adam7GivesThePicturePlainStorageGives) {
  for (const int type : {0, 2, 3, 4, 6}) {
    PngFixture plain{37, 21, type};
    // Samples per pixel for grey, RGB, palette, grey with alpha and RGBA; the odd 37 x 21 size
    // leaves partial Adam7 blocks.
    const size_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    for (size_t i = 0; i < 37 * 21 * channels; ++i) {
      // Palette indices stay below 5, within the five-entry palette set below.
      plain.samples.push_back(static_cast<uint8_t>(type == 3 ? i % 5 : i * 13 + i / 37));
    }
    if (type == 3) plain.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    PngFixture interlaced = plain;
    interlaced.interlaced = true;
    const auto a = png_decode(test::png_file(plain));
    const auto b = png_decode(test::png_file(interlaced));
    ASSERT_TRUE(a && b) << type;
    EXPECT_EQ(a->bgr, b->bgr) << type;
    EXPECT_EQ(a->alpha, b->alpha) << type;
  }
}

TEST(PngImageTest, OtherDepthsAndDamagedFilesAreRefused) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.push_back(
      {"16-bit RGB", test::png_file({2, 2, 2, 16, false, std::vector<uint8_t>(24, 9)})});
  cases.push_back(
      {"16-bit grey", test::png_file({2, 2, 0, 16, false, std::vector<uint8_t>(8, 9)})});
  cases.push_back(
      {"4-bit palette", test::png_file({4, 1, 3, 4, false, {0x01, 0x10}, {1, 2, 3, 4, 5, 6}})});
  cases.push_back({"1-bit grey", test::png_file({8, 1, 0, 1, false, {0xA5}})});
  const std::vector<uint8_t> whole =
      test::png_file({40, 40, 2, 8, false, std::vector<uint8_t>(4800, 3)});
  // Twenty bytes hold the 8-byte signature and only part of the header chunk.
  cases.push_back({"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 20)});
  // Forty bytes are more than the 12 of the end chunk, so the cut reaches the data.
  cases.push_back({"cut in the data", std::vector<uint8_t>(whole.begin(), whole.end() - 40)});
  std::vector<uint8_t> bad_crc = whole;
  // Byte 40 lies past the 33 bytes of signature and header chunk, in a later chunk whose checksum
  // then no longer matches.
  bad_crc[40] ^= 0x55;
  cases.push_back({"damaged data", bad_crc});
  cases.push_back({"not a PNG", std::vector<uint8_t>(100, 'x')});
  cases.push_back({"empty", {}});
  for (const auto& [what, file] : cases) {
    std::string why;
    EXPECT_FALSE(png_decode(file, &why)) << what;
    // Each refusal also gives a reason.
    EXPECT_FALSE(why.empty()) << what;
  }
  // A file whose end chunk is missing still shows: every row was there.
  EXPECT_TRUE(png_decode(std::vector<uint8_t>(whole.begin(), whole.end() - 12)));
}

TEST(PngImageTest, ASideOf32767IsTheLongestTaken) {
  const auto longest =
      png_decode(test::png_file({32767, 1, 0, 8, false, std::vector<uint8_t>(32767, 4)}));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->width, 32767u);
  // The same header with one pixel more (and its checksum mended) is refused.
  auto file = test::png_file({1, 1, 0, 8, false, {0}});
  // Bytes 16 to 19 hold the width, big-endian; 0x00008000 is 32768.
  file[16] = 0;
  file[17] = 0;
  file[18] = 0x80;
  file[19] = 0x00;
  // The header checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and
  // is stored big-endian right after them.
  const uLong crc = crc32(0, file.data() + 12, 17);
  for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  std::string why;
  EXPECT_FALSE(png_decode(file, &why));
  EXPECT_EQ(why, "Invalid IHDR data");
}

TEST(PngImageTest, DamagedFilesByTheHundredAreRefusedOrReadWhole) {
  std::vector<std::vector<uint8_t>> originals;
  for (const ColourCase& c : colour_cases()) originals.push_back(test::png_file(c.png));
  PngFixture adam7{13, 11, 6, 8, true, std::vector<uint8_t>(13 * 11 * 4, 77)};
  originals.push_back(test::png_file(adam7));
  // A fixed seed makes the 600 rounds the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 600; ++round) {
    std::vector<uint8_t> file = originals[random() % originals.size()];
    if (random() % 2) {
      // The new length may be anything from 0 up to the whole file, unchanged included.
      file.resize(random() % (file.size() + 1));
    } else {
      file[random() % file.size()] = static_cast<uint8_t>(random());
    }
    if (const auto picture = png_decode(file)) {
      // Whatever is read is whole: three bytes for every pixel of its stated size.
      EXPECT_EQ(picture->bgr.size(), size_t{picture->width} * picture->height * 3);
    }
  }
}

}  // namespace
}  // namespace vostel
