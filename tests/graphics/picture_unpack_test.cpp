// Drawing picture files into pages: plain copies clipped to the page, paletted pictures through
// their palette, and pictures blended through their alpha companions.
#include "graphics/picture_unpack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/fake_picture_files.h"
#include "picenc/picenc.h"

namespace vostel {
namespace {

using test::PictureTestbed;

uint32_t pixel(const Page& page, int32_t x, int32_t y) {
  const uint8_t* p = page.row(y) + x * 3;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A w x h picture whose pixel (x, y) is blue x, green y, red 200.
std::vector<uint8_t> ramp_rct(uint32_t w, uint32_t h) {
  std::vector<uint8_t> bgr;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) bgr.insert(bgr.end(), {uint8_t(x), uint8_t(y), 200});
  }
  return picenc::rct_encode(w, h, bgr);
}

// A paletted companion of these transparencies.
std::vector<uint8_t> alpha_rc8(uint32_t w, uint32_t h, std::vector<uint8_t> t) {
  return picenc::rc8_encode(w, h, picenc::grey_palette(), t);
}

Page& full_page(PictureTestbed& t, int32_t w, int32_t h, uint8_t grey) {
  Page& page = *page_find(t.pages, page_create_blank(t.pages, w, h, false, false));
  std::memset(page.bits.get(), grey, page.byte_size());
  return page;
}

TEST(PictureUnpackTest, APictureIsCopiedAtItsPointAndClippedToThePage) {
  PictureTestbed t;
  t.files.add("pic.rct", ramp_rct(4, 3));
  Page& page = full_page(t, 5, 5, 0x11);
  const Unpacked drawn = picture_unpack(t.context, page, "pic.rct", 2, -1);
  ASSERT_TRUE(drawn.changed);
  EXPECT_EQ(drawn.changed->x, 2);
  EXPECT_EQ(drawn.changed->y, 0);
  EXPECT_EQ(drawn.changed->w, 3);
  EXPECT_EQ(drawn.changed->h, 2);
  EXPECT_EQ(pixel(page, 1, 0), 0x111111u);
  EXPECT_EQ(pixel(page, 2, 0), 0xC80100u);  // picture pixel (0, 1)
  EXPECT_EQ(pixel(page, 4, 1), 0xC80202u);  // picture pixel (2, 2)
  EXPECT_EQ(pixel(page, 2, 2), 0x111111u);
  EXPECT_EQ(drawn.companion, Companion::kNone);
  // Wholly outside: nothing.
  EXPECT_FALSE(picture_unpack(t.context, page, "pic.rct", 5, 0).changed);
}

TEST(PictureUnpackTest, APalettedPictureShowsItsPaletteColours) {
  PictureTestbed t;
  std::array<uint8_t, 768> palette{};
  palette[6] = 9;  // index 2: blue 9, green 8, red 7
  palette[7] = 8;
  palette[8] = 7;
  t.files.add("p.rc8", picenc::rc8_encode(2, 1, palette, std::vector<uint8_t>{2, 0}));
  Page& page = full_page(t, 2, 1, 0x55);
  picture_unpack(t.context, page, "p.rc8", 0, 0);
  EXPECT_EQ(pixel(page, 0, 0), 0x070809u);
  EXPECT_EQ(pixel(page, 1, 0), 0u);
  // Into a paletted page the indices go as they are.
  Page& indexed = *page_find(t.pages, page_create_blank(t.pages, 2, 1, true, false));
  picture_unpack(t.context, indexed, "p.rc8", 0, 0);
  EXPECT_EQ(indexed.row(0)[0], 2);
}

TEST(PictureUnpackTest, ACompanionBlendsThePictureOverThePage) {
  PictureTestbed t;
  t.files.add("pic.rct", ramp_rct(4, 1));
  // Opaque, nearly opaque, half, fully transparent.
  t.files.add("pic_.rc8", alpha_rc8(4, 1, {0, 1, 128, 255}));
  Page& page = full_page(t, 4, 1, 100);
  const int32_t alpha = page_create_blank(t.pages, 4, 1, true, false);
  page.alpha = alpha;
  std::memset(page_find(t.pages, alpha)->bits.get(), 200, 4);
  const Unpacked drawn = picture_unpack(t.context, page, "pic.rct", 0, 0);
  EXPECT_EQ(drawn.companion, Companion::kUsed);
  EXPECT_EQ(pixel(page, 0, 0), 0xC80000u);
  EXPECT_EQ(pixel(page, 1, 0), 0xC80001u);
  // (src x (256 - 128) + 100 x 129) >> 8: red (200 x 128 + 12900) >> 8 = 150, green 50, blue 51.
  EXPECT_EQ(pixel(page, 2, 0), 0x963233u);
  EXPECT_EQ(pixel(page, 3, 0), 0x646464u);
  // The page's own transparency: (200 x (t + 1)) >> 8.
  const uint8_t* a = page_find(t.pages, alpha)->row(0);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 100);
  EXPECT_EQ(a[3], 200);
}

TEST(PictureUnpackTest, ACompanionThatCannotServeIsNamed) {
  struct Case {
    const char* what;
    const char* name;
    std::vector<uint8_t> companion;
    bool paletted_page;
    Companion result;
    bool drawn;
  };
  const Case cases[] = {
      {"full colour", "pic_.rct", ramp_rct(2, 1), false, Companion::kNotPaletted, true},
      {"other size", "pic_.rc8", alpha_rc8(3, 1, {0, 0, 0}), false, Companion::kOtherSize, true},
      {"paletted page", "pic_.rc8", alpha_rc8(2, 1, {0, 0}), true, Companion::kPalettedPage, false},
  };
  for (const Case& c : cases) {
    PictureTestbed t;
    std::array<uint8_t, 768> palette{};
    t.files.add("pic.rc8", picenc::rc8_encode(2, 1, palette, std::vector<uint8_t>{1, 1}));
    t.files.add(c.name, c.companion);
    Page& page = *page_find(t.pages, page_create_blank(t.pages, 2, 1, c.paletted_page, false));
    const Unpacked drawn = picture_unpack(t.context, page, "pic.rc8", 0, 0);
    EXPECT_EQ(drawn.companion, c.result) << c.what;
    EXPECT_EQ(drawn.changed.has_value(), c.drawn) << c.what;
  }
}

}  // namespace
}  // namespace vostel
