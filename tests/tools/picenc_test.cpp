// The picture writer as the demo's build runs it: PPM and PGM files in, RCT and RC8 pictures out
// that the engine's decoders read back unchanged; what it cannot write it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rc8.h"
#include "common/rct.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::TempDir;

// Views the string's bytes as a span without copying, so each file is first read into a named
// local that outlives its decode.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(PicencTest, WritesPicturesTheDecodersReadBack) {
  TempDir dir;
  // 3 x 2 colour picture (red, green, blue) with a comment, and a 3 x 2 grey one.
  const std::string rgb =
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  test::write_file(dir / "in.ppm", "P6\n# made by hand\n3 2\n255\n" + rgb);
  // The grey header is on one line with single spaces, and the length 6 is needed because the data
  // begins with a zero byte that would end the literal at once.
  test::write_file(dir / "in.pgm", "P5 3 2 255\n" + std::string("\x00\x10\x20\x30\x40\x50", 6));
  ASSERT_EQ(test::run_program(PICENC_BINARY, {"rct", dir / "in.ppm", dir / "a.rct"}), 0);
  // The same colour input with --base gives a picture whose header carries the base name, checked
  // below.
  ASSERT_EQ(test::run_program(PICENC_BINARY,
                              {"rct", dir / "in.ppm", dir / "d.rct", "--base", "bg01.rct"}),
            0);
  ASSERT_EQ(test::run_program(PICENC_BINARY, {"rc8", dir / "in.pgm", dir / "m.rc8"}), 0);
  // A colour input to rc8 goes through a palette instead of being refused, as it holds only three
  // distinct colours.
  ASSERT_EQ(test::run_program(PICENC_BINARY, {"rc8", dir / "in.ppm", dir / "p.rc8"}), 0);

  const std::string a = test::read_file(dir / "a.rct");
  const auto plain = rct_decode(bytes_of(a));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->bgr[0], 3);  // blue of the first pixel
  EXPECT_EQ(plain->bgr[2], 1);
  // Decoded pixels come back in blue, green, red order: the last input triple 07 08 09 lands at
  // indices 15 to 17 as 9, 8, 7.
  EXPECT_EQ(plain->bgr[17], 7);
  const std::string d = test::read_file(dir / "d.rct");
  const auto difference = rct_decode(bytes_of(d));
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->header.base_name, "bg01.rct");
  const std::string m = test::read_file(dir / "m.rc8");
  const auto mask = rc8_decode(bytes_of(m));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->indices, (std::vector<uint8_t>{0x00, 0x10, 0x20, 0x30, 0x40, 0x50}));
  EXPECT_EQ(mask->header.palette[0x30 * 3], 0x30);
  const std::string p = test::read_file(dir / "p.rc8");
  const auto paletted = rc8_decode(bytes_of(p));
  ASSERT_TRUE(paletted);
  const uint8_t last = paletted->indices[5];
  EXPECT_EQ(paletted->header.palette[last * 3], 9);  // blue of (7, 8, 9)
  // Pixels 0 and 3 repeat the triple 01 02 03, so they must share one palette index.
  EXPECT_EQ(paletted->indices[0], paletted->indices[3]);
}

TEST(PicencTest, RefusesWhatItCannotWrite) {
  TempDir dir;
  std::string many;
  // Each pixel gets its own colour from i and i >> 8, giving 300 distinct colours, more than a
  // one-byte index can address.
  for (int i = 0; i < 300; ++i) many += {static_cast<char>(i), static_cast<char>(i >> 8), 'x'};
  test::write_file(dir / "many.ppm", "P6 300 1 255\n" + many);
  test::write_file(dir / "grey.pgm", "P5 1 1 255\n" + std::string(1, '\0'));
  // A maximum of 65535 means two bytes per sample in PPM.
  test::write_file(dir / "deep.ppm", "P6 1 1 65535\n" + std::string(6, '\0'));
  // A bare call is a usage error, exit 2, kept apart from 1 for inputs it cannot convert.
  EXPECT_EQ(test::run_program(PICENC_BINARY, {}), 2);
  EXPECT_EQ(test::run_program(PICENC_BINARY, {"rc8", dir / "many.ppm", dir / "o.rc8"}), 1);
  EXPECT_EQ(test::run_program(PICENC_BINARY, {"rct", dir / "grey.pgm", dir / "o.rct"}), 1);
  EXPECT_EQ(test::run_program(PICENC_BINARY, {"rct", dir / "deep.ppm", dir / "o.rct"}), 1);
  EXPECT_EQ(test::run_program(PICENC_BINARY, {"rct", dir / "missing.ppm", dir / "o.rct"}), 1);
  EXPECT_FALSE(test::file_exists(dir / "o.rct"));
}

}  // namespace
}  // namespace vostel
