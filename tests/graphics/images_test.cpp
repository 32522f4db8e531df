// The picture loader: which file a name finds, what each format loads as, difference pictures
// over their bases, the memos that spare reading a file twice, and damaged files.
#include "graphics/images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "graphics/fake_picture_files.h"
#include "picenc/picenc.h"
#include "support/png_fixture.h"

namespace vostel {
namespace {

using test::PictureTestbed;
using ::testing::ElementsAre;

// A full-colour picture of one colour (blue, green, red).
std::vector<uint8_t> flat_rct(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r,
                              const std::string& base = {}) {
  // Pixels go in as blue, green, red, three bytes each, so a 3 x 2 picture gives 18 bytes. When a
  // base is named, the file is a difference picture drawn over that file, which is how the
  // difference tests below load it.
  std::vector<uint8_t> bgr;
  for (uint32_t i = 0; i < w * h; ++i) bgr.insert(bgr.end(), {b, g, r});
  return picenc::rct_encode(w, h, bgr, base);
}

// Every pixel takes the same palette index, so the header and the format are all that the tests
// using it depend on.
std::vector<uint8_t> flat_rc8(uint32_t w, uint32_t h, uint8_t index) {
  return picenc::rc8_encode(w, h, picenc::grey_palette(), std::vector<uint8_t>(w * h, index));
}

// A 2 x 1 RGBA PNG: (1, 2, 3) with alpha 255 and (4, 5, 6) with alpha 55.
std::vector<uint8_t> rgba_png() {
  // Samples run red, green, blue, alpha for each pixel. The low alpha of the second pixel is what
  // the companion test reads back.
  return test::png_file({2, 1, 6, 8, false, {1, 2, 3, 255, 4, 5, 6, 55}});
}

// A 1 x 1 PNG with no alpha whose red component is r, so files made from it differ only there.
std::vector<uint8_t> rgb_png(uint8_t r) { return test::png_file({1, 1, 2, 8, false, {r, 2, 3}}); }

// Packs the pixel as 0xRRGGBB from a row stored blue first, so bytes 9, 8, 7 read back as
// 0x070809.
uint32_t pixel(const Page& page, int32_t x, int32_t y) {
  const uint8_t* p = page.row(y) + x * 3;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A PNG wins over any other file with the same stem, and an .rct wins over an .rc8. The extension
// that was asked for only strips down to the stem.
TEST(ImagesTest, ANameFindsThePngFirstWhateverItsExtension) {
  PictureTestbed t;
  t.files.add("bg01.png", rgb_png(1));
  t.files.add("bg01.rct", flat_rct(1, 1, 0, 0, 0));
  t.files.add("bg02.rc8", flat_rc8(1, 1, 0));
  t.files.add("bg02.rct", flat_rct(1, 1, 0, 0, 0));
  struct Case {
    const char* asked;
    bool found;
    const char* name;
  };
  // Directory parts are dropped with either slash, and case is ignored. A miss answers with the
  // bare stem. bg01_ finds nothing because bg01.png has no alpha channel.
  const Case cases[] = {
      {"bg01.rc8", true, "bg01.png"}, {"cg\\bg02", true, "bg02.rct"},
      {"BG02.PNG", true, "bg02.rct"}, {"bg03.rct", false, "bg03"},
      {"x/y\\bg03", false, "bg03"},   {"bg01_", false, "bg01_"},
  };
  for (const Case& c : cases) {
    const ImageFound found = image_find(t.context, c.asked);
    EXPECT_EQ(found.found, c.found) << c.asked;
    EXPECT_EQ(found.name, c.name) << c.asked;
  }
}

// The memo is keyed by stem without regard to case, so A.rc8 is answered by the a.rct found
// before, even though that file is now gone.
TEST(ImagesTest, TheLastLookupIsRememberedUntilOneFails) {
  PictureTestbed t;
  t.files.add("a.rct", flat_rct(1, 1, 0, 0, 0));
  EXPECT_TRUE(image_find(t.context, "a").found);
  t.files.remove("a.rct");
  EXPECT_EQ(image_find(t.context, "A.rc8").name, "a.rct");  // answered from the last lookup
  // The failed lookup of b replaces the memo, so a is searched afresh and its removed file is not
  // found.
  EXPECT_FALSE(image_find(t.context, "b").found);
  EXPECT_FALSE(image_find(t.context, "a").found);
}

TEST(ImagesTest, TheCompanionOfAPngIsItsAlphaChannel) {
  PictureTestbed t;
  t.files.add("face.png", rgba_png());
  t.files.add("plain.png", rgb_png(9));
  EXPECT_FALSE(image_find(t.context, "plain_").found);
  const ImageFound companion = image_find(t.context, "face_");
  ASSERT_TRUE(companion.found);
  EXPECT_EQ(companion.name, "face_.png");
  // The companion loads as an 8-bit paletted page, so it does not count as full colour even though
  // its file is a PNG.
  EXPECT_FALSE(image_is_full_colour(t.context, "face_.png"));
  EXPECT_TRUE(image_is_full_colour(t.context, "face.png"));
  const Page* alpha = page_find(t.pages, image_load(t.context, "face_.png"));
  ASSERT_TRUE(alpha);
  EXPECT_TRUE(alpha->paletted);
  EXPECT_FALSE(alpha->persistent);
  // Alpha is stored inverted: 255 - 255 = 0 for the first pixel and 255 - 55 = 200 for the second.
  EXPECT_EQ(alpha->row(0)[0], 0);
  EXPECT_EQ(alpha->row(0)[1], 200);
  const Page* full = page_find(t.pages, image_load(t.context, "face.png"));
  ASSERT_TRUE(full);
  // The full-colour load keeps the colour of the second pixel and drops its alpha.
  EXPECT_EQ(pixel(*full, 1, 0), 0x040506u);
  // The file was decoded once for the lookup, both loads and the size.
  EXPECT_EQ(image_size(t.context, "face_.png").width, 2);
  EXPECT_EQ(t.files.reads, 2);  // plain.png, then face.png
}

TEST(ImagesTest, EachFormatLoadsAsItsKindOfPage) {
  PictureTestbed t;
  // The file palette holds 256 entries in 768 bytes, three bytes an entry in blue, green, red
  // order.
  std::array<uint8_t, 768> palette{};
  palette[3] = 0x30;  // index 1: blue 0x30, green 0x20, red 0x10
  palette[4] = 0x20;
  palette[5] = 0x10;
  t.files.add("p.rc8", picenc::rc8_encode(3, 2, palette, std::vector<uint8_t>(6, 1)));
  t.files.add("c.rct", flat_rct(3, 2, 0x30, 0x20, 0x10));
  const Page* paletted = page_find(t.pages, image_load(t.context, "p.rc8"));
  const Page* full = page_find(t.pages, image_load(t.context, "c.rct"));
  ASSERT_TRUE(paletted && full);
  EXPECT_TRUE(paletted->paletted);
  // Rows are padded to a multiple of four bytes: three one-byte pixels take 4, and three
  // three-byte pixels take 9, rounded up to 12.
  EXPECT_EQ(paletted->stride, 4);
  EXPECT_EQ(paletted->row(1)[2], 1);
  // The page palette uses four bytes an entry, so entry 1 starts at byte 4 with blue, and its red
  // is at byte 6.
  EXPECT_EQ(paletted->palette[4], 0x30);
  EXPECT_EQ(paletted->palette[6], 0x10);
  EXPECT_FALSE(full->paletted);
  EXPECT_EQ(full->stride, 12);
  EXPECT_EQ(pixel(*full, 2, 1), 0x102030u);
  EXPECT_FALSE(image_is_full_colour(t.context, "p.rc8"));
  EXPECT_TRUE(image_is_full_colour(t.context, "c.rct"));
  // An extension that is neither format does not count as full colour.
  EXPECT_FALSE(image_is_full_colour(t.context, "other.bmp"));
}

TEST(ImagesTest, ADifferencePictureShowsItsBaseWhereItIsPureRed) {
  PictureTestbed t;
  // Base 3 x 1: (1, 1, 1), (2, 2, 2), (3, 3, 3); the difference is 4 x 2 of pure red but for
  // pixel (1, 0), which is red 254.
  std::vector<uint8_t> base{1, 1, 1, 2, 2, 2, 3, 3, 3};
  t.files.add("base.rct", picenc::rct_encode(3, 1, base));
  std::vector<uint8_t> diff;
  for (int i = 0; i < 8; ++i)
    diff.insert(diff.end(), {0, 0, static_cast<uint8_t>(i == 1 ? 254 : 255)});
  t.files.add("diff.rct", picenc::rct_encode(4, 2, diff, "base.rct"));
  const Page* page = page_find(t.pages, image_load(t.context, "diff.rct"));
  ASSERT_TRUE(page);
  // Only pure red (0, 0, 255) lets the base through. Pixels 0 and 2 show the base, and pixel 1,
  // with red 254, keeps its own colour. Pixels outside the 3 x 1 base, such as column 3 or any
  // pixel of row 1, stay red.
  EXPECT_EQ(pixel(*page, 0, 0), 0x010101u);
  EXPECT_EQ(pixel(*page, 1, 0), 0xFE0000u);
  EXPECT_EQ(pixel(*page, 2, 0), 0x030303u);
  EXPECT_EQ(pixel(*page, 3, 0), 0xFF0000u);  // beyond the base
  EXPECT_EQ(pixel(*page, 0, 1), 0xFF0000u);
  // A base that resolves is no error, so nothing is reported.
  EXPECT_TRUE(t.files.reports.empty());
}

TEST(ImagesTest, MissingAndLoopingBasesAreReportedAndTheRedStays) {
  const std::vector<uint8_t> red{0, 0, 255};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, base
    const char* report;
  };
  // Each report names the base as the file wrote it, case included. In a ring it names the first
  // base met a second time, so a, b, c, b reports b.rct.
  const Case cases[] = {
      {"missing", {{"a.rct", "gone.rct"}}, "missing base gone.rct"},
      {"itself", {{"a.rct", "A.RCT"}}, "loop A.RCT"},
      {"two in a ring", {{"a.rct", "b.rct"}, {"b.rct", "a.rct"}}, "loop a.rct"},
      {"three in a ring",
       {{"a.rct", "b.rct"}, {"b.rct", "c.rct"}, {"c.rct", "b.rct"}},
       "loop b.rct"},
  };
  for (const Case& c : cases) {
    PictureTestbed t;
    for (const auto& [name, base] : c.files) t.files.add(name, picenc::rct_encode(1, 1, red, base));
    const Page* page = page_find(t.pages, image_load(t.context, "a.rct"));
    ASSERT_TRUE(page) << c.what;
    // With no usable base, the pure red of the single pixel stays as it is.
    EXPECT_EQ(pixel(*page, 0, 0), 0xFF0000u) << c.what;
    EXPECT_THAT(t.files.reports, ElementsAre(c.report)) << c.what;
  }
  // A chain of distinct names deeper than the limit ends too.
  PictureTestbed t;
  // Forty files, d0 to d39, are each a red difference over the next one, and d40 is an ordinary
  // picture.
  for (int i = 0; i < 40; ++i) {
    t.files.add("d" + std::to_string(i) + ".rct",
                picenc::rct_encode(1, 1, red, "d" + std::to_string(i + 1) + ".rct"));
  }
  t.files.add("d40.rct", flat_rct(1, 1, 7, 7, 7));
  EXPECT_TRUE(image_load(t.context, "d0.rct"));
  // No name repeats here, yet the depth limit stops at d33.rct, the base named by d32, and reports
  // it as a loop. The load still gives a page.
  EXPECT_THAT(t.files.reports, ElementsAre("loop d33.rct"));
}

TEST(ImagesTest, SizesComeFromTheHeaderReadOnce) {
  PictureTestbed t;
  t.files.add("w.rct", flat_rct(7, 3, 0, 0, 0));
  t.files.add("p.rc8", flat_rc8(5, 9, 0));
  t.files.add("junk.rct", std::vector<uint8_t>(40, 'j'));
  EXPECT_EQ(image_width(t.context, "w.rct"), 7);
  EXPECT_EQ(image_height(t.context, "W.RCT"), 3);
  // The width and height of w.rct, asked for in either case, come from a single header read.
  EXPECT_EQ(t.files.head_reads, 1);
  EXPECT_EQ(image_width(t.context, "p.rc8"), 5);
  EXPECT_EQ(image_height(t.context, "p.rc8"), 9);
  EXPECT_EQ(t.files.head_reads, 2);
  // A header that does not parse gives 0.
  EXPECT_EQ(image_width(t.context, "junk.rct"), 0);
  // A cached picture answers from its page.
  image_load(t.context, "w.rct");
  // Once the picture is cached, its height comes from the cached page and no header is read.
  const int before = t.files.head_reads;
  EXPECT_EQ(image_height(t.context, "w.rct"), 3);
  EXPECT_EQ(t.files.head_reads, before);
}

TEST(ImagesTest, DamagedPicturesKeepWhatWasDecodedWithOneWarning) {
  PictureTestbed t;
  // 2 x 2: two pixels, then a copy from 4 pixels back.
  t.files.add("cut.rct", picenc::rct_file(
                             2, 2, std::vector<uint8_t>{9, 8, 7, 0x00, 6, 5, 4, 0x80 | (3 << 2)}));
  t.files.add("bad.rct", flat_rct(40000, 1, 0, 0, 0));
  t.files.add("none.rc8", std::vector<uint8_t>{1, 2, 3});
  const Page* page = page_find(t.pages, image_load(t.context, "cut.rct"));
  ASSERT_TRUE(page);
  // The two pixels decoded before the bad copy keep their colour and the rest stays 0. The damage
  // costs one warning.
  EXPECT_EQ(pixel(*page, 0, 0), 0x070809u);
  EXPECT_EQ(pixel(*page, 1, 0), 0x040506u);
  EXPECT_EQ(pixel(*page, 0, 1), 0u);
  EXPECT_EQ(t.files.warnings, 1);
  EXPECT_TRUE(image_load(t.context, "cut.rct"));  // from the cache, no second warning
  EXPECT_EQ(t.files.warnings, 1);
  // A 40000-wide picture and a three-byte file both give no page, each with its own warning, which
  // makes 3 in all.
  EXPECT_EQ(image_load(t.context, "bad.rct"), 0);
  EXPECT_EQ(image_load(t.context, "none.rc8"), 0);
  EXPECT_EQ(t.files.warnings, 3);
}

TEST(ImagesTest, APngThatFailsIsReportedOnceAndGivesNoPage) {
  PictureTestbed t;
  t.files.add("broken.png", std::vector<uint8_t>(64, 0));
  // The failed decode is remembered, so the size query that follows gives width 0 without a second
  // report.
  EXPECT_EQ(image_load(t.context, "broken.png"), 0);
  EXPECT_EQ(image_size(t.context, "broken.png").width, 0);
  EXPECT_THAT(t.files.reports, ElementsAre("PNG error"));
}

TEST(ImagesTest, TheCacheServesRepeatedLoadsAndCountsThem) {
  PictureTestbed t;
  t.files.add("a.rct", flat_rct(10, 10, 1, 2, 3));
  t.files.add("big.rct", flat_rct(2000, 1000, 1, 2, 3));
  EXPECT_EQ(image_cache_hit_percent(t.images.cache), 0);
  // The stem A matches a.rct whatever the case or extension, so the second load is a hit served
  // without reading the file.
  const int32_t first = image_load(t.context, "a.rct");
  const int32_t second = image_load(t.context, "A");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);  // each load is a page of its own
  EXPECT_EQ(pixel(*page_find(t.pages, second), 9, 9), 0x030201u);
  EXPECT_EQ(t.files.reads, 1);
  EXPECT_EQ(image_cache_count(t.images.cache), 1);
  // Hits over requests, rounded down: 1 of 2 gives 50, then 2 of 3 gives 66.
  EXPECT_EQ(image_cache_hit_percent(t.images.cache), 50);
  image_load(t.context, "a.rct");
  EXPECT_EQ(image_cache_hit_percent(t.images.cache), 66);
  // A picture larger than the whole capacity is loaded but not kept.
  EXPECT_TRUE(image_load(t.context, "big.rct"));
  EXPECT_EQ(image_cache_count(t.images.cache), 1);
}

TEST(ImagesTest, ALentPageStaysWhileOtherLoadsFillTheCache) {
  PictureTestbed t;
  t.files.add("a.rct", flat_rct(100, 100, 1, 1, 1));
  t.files.add("b.rct", flat_rct(100, 100, 2, 2, 2));
  t.images.cache.capacity = 31000;  // one picture of 30368
  // Loading a first stores it, so the shared load below is a hit, and that hit holds it.
  image_load(t.context, "a.rct");
  {
    const SharedPicture a = image_load_shared(t.context, "a.rct");
    ASSERT_TRUE(a.cached());
    // b does not fit beside a, and the loan holds a, so b is the entry evicted at once.
    const SharedPicture b = image_load_shared(t.context, "b.rct");
    ASSERT_TRUE(a.page());
    EXPECT_EQ(pixel(*a.page(), 5, 5), 0x010101u);
    EXPECT_EQ(image_cache_count(t.images.cache), 1);  // b went at once, a is held
  }
  // Ending the loans leaves the cache at the same count.
  EXPECT_EQ(image_cache_count(t.images.cache), 1);
  // A page lent on a miss is the loan's own and goes with it.
  t.images.cache.capacity = 0;
  const size_t pages_before = t.pages.live.size();
  {
    const SharedPicture b = image_load_shared(t.context, "b.rct");
    EXPECT_FALSE(b.cached());
    EXPECT_EQ(pixel(*b.page(), 0, 0), 0x020202u);
  }
  // Ending that loan frees its page, so no more pages are live than before.
  EXPECT_LE(t.pages.live.size(), pages_before);
}

}  // namespace
}  // namespace vostel
