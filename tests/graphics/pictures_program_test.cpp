// Pictures as a player sees them: a game folder with RCT, RC8 and PNG pictures (loose and in an
// archive, a difference picture, alpha companions of both kinds) shown by its script on the
// headless platform, checked pixel by pixel in the frames the program wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "picenc/picenc.h"
#include "support/game_folder.h"
#include "support/png_fixture.h"
#include "varc/varc.h"

namespace vostel {
namespace {

using ::testing::HasSubstr;

struct Rgb {
  uint8_t r, g, b;
};
using Painter = std::function<Rgb(int x, int y)>;

// Paints row by row, writing each pixel in blue, green, red order for the encoders.
std::vector<uint8_t> bgr_of(int w, int h, const Painter& paint) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = paint(x, y);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
  }
  return out;
}

// Red alternates 100 and 150 in 8-pixel checks, green rises 5 a row and blue 4 a column; at (63,
// 47) these are 252 and 235, still within a byte.
Rgb background(int x, int y) {
  return {static_cast<uint8_t>(100 + ((x / 8 + y / 8) % 2) * 50), static_cast<uint8_t>(y * 5),
          static_cast<uint8_t>(x * 4)};
}
bool in_square(int x, int y) { return x >= 20 && x < 30 && y >= 20 && y < 30; }
// Colour of the 10 x 10 square at (20, 20) drawn by the difference picture.
constexpr Rgb kSquare{30, 200, 10};
// For the 8 indices used, every component stays within a byte: at most 140, and at least 115 for
// green.
Rgb palette_colour(int i) {
  return {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(255 - i * 20),
          static_cast<uint8_t>(i * 10)};
}
// Green rises 16 a column and blue 20 a row, reaching 240 and 220 at the picture's far corner.
Rgb chara(int x, int y) {
  return {250, static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 20)};
}
// Opacity rises 17 a column, from 0 to 255 at x 15.
uint8_t chara_opacity(int x, int) { return static_cast<uint8_t>(x * 17); }
constexpr Rgb kMask{60, 30, 240};
// Transparency rises 23 a column, up to 253 at x 11.
uint8_t mask_transparency(int x, int) { return static_cast<uint8_t>(x * 23); }

// The engine's blend at level 0 for transparency t.
Rgb blend(Rgb src, Rgb dst, int t) {
  // At 254 and above the page shows through whole, and at 1 and below the picture covers it.
  if (t >= 254) return dst;
  if (t <= 1) return src;
  auto mix = [&](uint8_t s, uint8_t d) {
    // The weights 256 - t and t + 1 sum to 257 before the shift: for t 128 and s 200, d 100, (200
    // x 128 + 100 x 129) >> 8 = 150.
    return static_cast<uint8_t>((s * (256 - t) + d * (t + 1)) >> 8);
  };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b)};
}

// What the script below puts on the screen.
Rgb expected(int x, int y) {
  // The difference picture shows the base background everywhere except its square.
  Rgb c = in_square(x, y) ? kSquare : background(x, y);
  // pal is drawn at (2, 2), and its index there is (x + y) % 8 in picture coordinates.
  if (x >= 2 && x < 10 && y >= 2 && y < 8) c = palette_colour((x - 2 + y - 2) % 8);
  if (x >= 40 && x < 56 && y >= 2 && y < 14) {
    // The PNG's opacity becomes the transparency 255 minus that opacity.
    c = blend(chara(x - 40, y - 2), c, 255 - chara_opacity(x - 40, y - 2));
  }
  // mask is drawn at (4, 30) through its companion's transparencies.
  if (x >= 4 && x < 16 && y >= 30 && y < 42) c = blend(kMask, c, mask_transparency(x - 4, y - 30));
  return c;
}

void write_pictures(test::GameFolder& game) {
  const auto bg = bgr_of(64, 48, background);
  const auto diff = bgr_of(64, 48, [](int x, int y) {
    return in_square(x, y) ? kSquare : Rgb{255, 0, 0};
  });
  // Each of the 8 entries is stored as blue, green, red; the rest of the 256 stay black.
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 8; ++i) {
    const Rgb c = palette_colour(i);
    palette[i * 3] = c.b;
    palette[i * 3 + 1] = c.g;
    palette[i * 3 + 2] = c.r;
  }
  std::vector<uint8_t> indices;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) indices.push_back(static_cast<uint8_t>((x + y) % 8));
  }
  // A 16 x 12 picture of colour type 6, RGBA, filled sample by sample below.
  test::PngFixture chr{16, 12, 6};
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Rgb c = chara(x, y);
      chr.samples.insert(chr.samples.end(), {c.r, c.g, c.b, chara_opacity(x, y)});
    }
  }
  // Stored interlaced, so the Adam7 path is the one drawn.
  chr.interlaced = true;
  std::vector<uint8_t> mask_alpha;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) mask_alpha.push_back(mask_transparency(x, y));
  }
  // The background and its difference picture come from an archive, the rest from the folder.
  const auto archive =
      varc::build_archive({{"bg.rct", picenc::rct_encode(64, 48, bg)},
                           {"diff.rct", picenc::rct_encode(64, 48, diff, "bg.rct")}});
  ASSERT_TRUE(archive.ok) << archive.error;
  // The archive sits in the game folder, next to the loose data folder.
  test::write_file(game.dir / "data2.arc", archive.bytes);
  test::write_file(game.dir / "data/pal.rc8", picenc::rc8_encode(8, 6, palette, indices));
  test::write_file(game.dir / "data/chr.png", test::png_file(chr));
  test::write_file(game.dir / "data/mask.rct",
                   picenc::rct_encode(12, 12, bgr_of(12, 12, [](int, int) { return kMask; })));
  test::write_file(game.dir / "data/mask_.rc8",
                   picenc::rc8_encode(12, 12, picenc::grey_palette(), mask_alpha));
}

// The frame written last.
std::string last_frame(const std::string& folder) {
  // Takes the path that sorts last by name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.back();
}

TEST(PicturesProgramTest, PicturesOfEveryFormatReachTheScreenPixelForPixel) {
  // The client area is 64 x 48, the size the frame is checked against.
  test::GameFolder game("TITLEBAR vostel|pictures\nCLIENT_WIDTH 64\nCLIENT_HEIGHT 48\n");
  write_pictures(game);
  // Shows the diff page on screen, then draws into it; the wait loop keeps the program running
  // until --exit-after ends it.
  game.module("start", std::string(".entry main\n") + test::kEmptyInit +
                           "main:\n"
                           "  push.s \"diff\"\n  sys page_create_file 1\n  stp.i @p@GLOBAL\n"
                           "  load.i @p@GLOBAL\n  sys set_frontbuffer 1\n  pop\n"
                           "  push.i 2\n  push.i 2\n  push.s \"pal\"\n  load.i @p@GLOBAL\n"
                           "  sysp pic_unpack 4\n"
                           "  push.i 2\n  push.i 40\n  push.s \"chr\"\n  load.i @p@GLOBAL\n"
                           "  sysp pic_unpack 4\n"
                           "  push.i 30\n  push.i 4\n  push.s \"mask\"\n  load.i @p@GLOBAL\n"
                           "  sysp pic_unpack 4\n"
                           "wait:\n  push.i 100000\n  sysp time_wait 1\n  jmp wait\n");
  const std::string frames = game.dir / "frames";
  // 124 is the exit code expected when the --exit-after limit ends the run.
  EXPECT_EQ(game.run({"--exit-after", "300", "--frames-dir", frames}), 124);
  EXPECT_EQ(test::read_file(game.dir / "boxes.jsonl"), "");
  const auto frame = test::read_frame(last_frame(frames));
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 64);
  ASSERT_EQ(frame->height, 48);
  int wrong = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Rgb e = expected(x, y);
      const uint32_t want = uint32_t{e.r} << 16 | uint32_t{e.g} << 8 | e.b;
      // Every mismatch is counted, but only the first five are reported.
      if (frame->rgb(x, y) != want && ++wrong <= 5) {
        ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << frame->rgb(x, y)
                      << " instead of " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PicturesProgramTest, AMissingPicturesSizeIsAskedForAgainAfterEachReport) {
  test::GameFolder game;
  game.module("start", std::string(".entry main\n") + test::kEmptyInit +
                           "main:\n  push.s \"none\"\n  sys pic_len_x 1\n  pop\n  ret\n");
  // With retry:2, the first report and its two retries make three boxes, after which the run exits
  // with 255.
  EXPECT_EQ(game.run({"--on-error", "retry:2"}), 255);
  const std::string boxes = game.boxes();
  size_t count = 0;
  for (size_t at = 0;
       (at = boxes.find("pic_len_x : ファイル[none]が存在しません", at)) != std::string::npos;
       ++at) {
    ++count;
  }
  EXPECT_EQ(count, 3u);
}

}  // namespace
}  // namespace vostel
