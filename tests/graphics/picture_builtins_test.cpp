// The picture built-ins as scripts call them: pages made from files in the game's data folder,
// pictures drawn into pages, their sizes and existence, and the engine's messages when something
// is missing or does not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/encoding.h"
#include "graphics/graphics.h"
#include "picenc/picenc.h"
#include "resource/sources.h"
#include "support/png_fixture.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::entry_module;
using test::ScriptGame;
using ::testing::HasSubstr;

// Fills all w x h pixels with one colour, written in blue, green, red order, and encodes them as
// RCT.
std::vector<uint8_t> flat_rct(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> bgr;
  for (uint32_t i = 0; i < w * h; ++i) bgr.insert(bgr.end(), {b, g, r});
  return picenc::rct_encode(w, h, bgr);
}

// An RC8 picture on the grey palette whose every pixel holds the same index.
std::vector<uint8_t> flat_rc8(uint32_t w, uint32_t h, uint8_t index) {
  return picenc::rc8_encode(w, h, picenc::grey_palette(), std::vector<uint8_t>(w * h, index));
}

// Pictures go into the data folder under the game's directory.
void add(ScriptGame& g, const std::string& name, const std::vector<uint8_t>& bytes) {
  test::write_file(g.dir / ("data/" + name), bytes);
}

// Runs one entry function; the messages of the boxes it showed without their script position,
// one a line.
std::string run_lines(ScriptGame& g, const std::string& body) {
  // Registers the body as module "start"; if the run does not end with kTurnRestart, the failure
  // message lists the box texts.
  g.module("start", entry_module(body));
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  return g.box_messages();
}

// The global holds a page handle; a handle that finds no page gives null.
const Page* page(ScriptGame& g, const char* variable) {
  return page_find(g.engine.graphics->pages, g.global_int(variable));
}

// No bg01.rc8 exists, yet the page is made from bg01.png rather than bg01.rct, as its width of 5
// shows; a name that begins with the data folder and a backslash works as well.
TEST(PictureBuiltinTest, PagesAreMadeFromWhicheverFileTheNameFinds) {
  ScriptGame g;
  add(g, "bg01.rct", flat_rct(3, 2, 1, 2, 3));
  // A 5 x 4 RGB picture of depth 8, not interlaced: 5 x 4 x 3 = 60 samples.
  add(g, "bg01.png", test::png_file({5, 4, 2, 8, false, std::vector<uint8_t>(60, 7)}));
  add(g, "pal.rc8", flat_rc8(6, 1, 4));
  const std::string boxes =
      run_lines(g,
                "push.s \"bg01.rc8\" | sys page_create_file 1 | stp.i @bg@GLOBAL | "
                "push.s \"data\\\\pal\" | sys page_create_file 1 | stp.i @pal@GLOBAL | "
                "push.s \"bg01\" | sys pic_len_x 1 | stp.i @w@GLOBAL | "
                "push.s \"pal\" | sys pic_len_y 1 | stp.i @h@GLOBAL | "
                "push.s \"bg01\" | sys pic_is_exist 1 | stp.i @yes@GLOBAL | "
                "push.s \"bg02\" | sys pic_is_exist 1 | stp.i @no@GLOBAL");
  EXPECT_EQ(boxes, "");
  const Page* bg = page(g, "@bg@GLOBAL");
  const Page* pal = page(g, "@pal@GLOBAL");
  ASSERT_TRUE(bg && pal);
  EXPECT_EQ(bg->width, 5);  // the PNG
  EXPECT_FALSE(bg->paletted);
  // Pages made from files are not persistent.
  EXPECT_FALSE(bg->persistent);
  EXPECT_TRUE(pal->paletted);
  // Pixel (5, 0) of the one-byte-per-pixel page holds index 4.
  EXPECT_EQ(pal->row(0)[5], 4);
  // pic_len_x also finds the PNG, so it gives 5, not the RCT's 3.
  EXPECT_EQ(g.global_int("@w@GLOBAL"), 5);
  EXPECT_EQ(g.global_int("@h@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@yes@GLOBAL"), 1);
  // pic_is_exist answers 1 for a picture that is found and 0 for one that is not.
  EXPECT_EQ(g.global_int("@no@GLOBAL"), 0);
}

TEST(PictureBuiltinTest, AMissingPictureGivesAOnePixelPageAfterTheReport) {
  ScriptGame g;
  const std::string boxes =
      run_lines(g,
                "push.s \"bg01_\" | sys page_create_file 1 | stp.i @alpha@GLOBAL | "
                "push.s \"bg01.rct\" | sys page_create_file_withalfa 1 | stp.i @full@GLOBAL");
  // A missing name that ends in an underscore gives a paletted one-pixel page after its report.
  EXPECT_THAT(boxes, HasSubstr("page_create_file : ファイル[bg01_]が存在しません"));
  // The page_create_file_withalfa call reports under page_create_file's name, naming the picture
  // without its extension, and still leaves a full-colour one-pixel page.
  EXPECT_THAT(boxes, HasSubstr("page_create_file : ファイル[bg01]が存在しません"));
  const Page* alpha = page(g, "@alpha@GLOBAL");
  const Page* full = page(g, "@full@GLOBAL");
  ASSERT_TRUE(alpha && full);
  EXPECT_EQ(alpha->width, 1);
  EXPECT_TRUE(alpha->paletted);
  EXPECT_EQ(full->height, 1);
  EXPECT_FALSE(full->paletted);
}

// face.png takes its alpha page from its own alpha channel, and chara from its chara_ companion.
// odd's companion is 3 x 2 against a 2 x 2 picture, so it is refused with a box; solo has no
// companion and gets no alpha page and no box.
TEST(PictureBuiltinTest, APictureWithItsCompanionCarriesItAsItsAlphaPage) {
  ScriptGame g;
  add(g, "face.png", test::png_file({2, 1, 6, 8, false, {1, 2, 3, 255, 4, 5, 6, 55}}));
  add(g, "chara.rct", flat_rct(2, 2, 9, 9, 9));
  add(g, "chara_.rc8", flat_rc8(2, 2, 77));
  add(g, "odd.rct", flat_rct(2, 2, 9, 9, 9));
  add(g, "odd_.rc8", flat_rc8(3, 2, 77));
  add(g, "solo.rct", flat_rct(2, 2, 9, 9, 9));
  const std::string boxes =
      run_lines(g,
                "push.s \"face\" | sys page_create_file_withalfa 1 | stp.i @face@GLOBAL | "
                "push.s \"chara\" | sys page_create_file_withalfa 1 | stp.i @chara@GLOBAL | "
                "push.s \"odd\" | sys page_create_file_withalfa 1 | stp.i @odd@GLOBAL | "
                "push.s \"solo\" | sys page_create_file_withalfa 1 | stp.i @solo@GLOBAL");
  // Only the size mismatch of odd shows a box.
  EXPECT_EQ(boxes, "page_create_file_withalfa : ページの大きさをそろえる必要が有ります。\n");
  for (const char* name : {"@face@GLOBAL", "@chara@GLOBAL"}) {
    const Page* p = page(g, name);
    ASSERT_TRUE(p) << name;
    const Page* alpha = page_find(g.engine.graphics->pages, p->alpha);
    ASSERT_TRUE(alpha) << name;
    // A page whose alpha page was made for it records that it owns that page.
    EXPECT_TRUE(p->owns_alpha);
    EXPECT_TRUE(alpha->paletted);
  }
  const Page* face_alpha = page_find(g.engine.graphics->pages, page(g, "@face@GLOBAL")->alpha);
  // Transparency is 255 minus the PNG's opacity: 255 gives 0 and 55 gives 200.
  EXPECT_EQ(face_alpha->row(0)[0], 0);
  EXPECT_EQ(face_alpha->row(0)[1], 200);
  EXPECT_EQ(page_find(g.engine.graphics->pages, page(g, "@chara@GLOBAL")->alpha)->row(1)[1], 77);
  // Neither a refused companion nor a missing one leaves an alpha link.
  EXPECT_EQ(page(g, "@odd@GLOBAL")->alpha, 0);
  EXPECT_EQ(page(g, "@solo@GLOBAL")->alpha, 0);
}

// The three-argument page_create with a leading 0 gives a paletted page, as q's one-byte pixels
// show. bg01 goes into p with its top left at (2, 1). A full-colour picture into the paletted
// page, a missing file and a handle that is not a page are each refused with a box.
TEST(PictureBuiltinTest, UnpackDrawsIntoThePageAndRefusesWhatItCannotDraw) {
  ScriptGame g;
  add(g, "bg01.rct", flat_rct(3, 2, 1, 2, 3));
  add(g, "pal.rc8", flat_rc8(2, 2, 9));
  const std::string boxes =
      run_lines(g,
                "push.i 4 | push.i 4 | sys page_create 2 | stp.i @p@GLOBAL | "
                "push.i 0 | push.i 4 | push.i 4 | sys page_create 3 | stp.i @q@GLOBAL | "
                "push.i 1 | push.i 2 | push.s \"bg01\" | load.i @p@GLOBAL | sysp pic_unpack 4 | "
                "push.s \"pal\" | load.i @q@GLOBAL | sysp pic_unpack 2 | "
                "push.s \"bg01\" | load.i @q@GLOBAL | sysp pic_unpack 2 | "
                "push.s \"none\" | load.i @p@GLOBAL | sysp pic_unpack 2 | "
                "push.s \"bg01\" | push.i 12345 | sysp pic_unpack 2");
  EXPECT_EQ(boxes,
            "pic_unpack : ファイル[bg01.rct]を8bitページに転送しています\n"
            "pic_unpack : ファイル[none]が存在しません\n"
            "pic_unpack : ページが存在しません\n");
  const Page* p = page(g, "@p@GLOBAL");
  const Page* q = page(g, "@q@GLOBAL");
  ASSERT_TRUE(p && q);
  // Page pixel (2, 1) is picture pixel (0, 0); its red sits in the third byte.
  EXPECT_EQ(p->row(1)[2 * 3 + 2], 3);  // (2, 1): the picture's red
  EXPECT_EQ(p->row(2)[3 * 3], 1);      // (3, 2): the picture's blue
  // Pixels outside the picture stay 0.
  EXPECT_EQ(p->row(0)[2 * 3], 0);
  EXPECT_EQ(q->row(1)[1], 9);
  // The 2 x 2 paletted picture reaches no further than row 1.
  EXPECT_EQ(q->row(2)[0], 0);
}

TEST(PictureBuiltinTest, BrokenPicturesAreReportedAndLeaveWhatTheyCan) {
  ScriptGame g;
  add(g, "broken.png", std::vector<uint8_t>(64, 1));
  // 2 x 2: two pixels, then a copy from before the start.
  add(g, "cut.rct", picenc::rct_file(2, 2, std::vector<uint8_t>{9, 8, 7, 0, 6, 5, 4, 0x8C}));
  add(g, "diff.rct", picenc::rct_encode(1, 1, std::vector<uint8_t>{0, 0, 255}, "gone.rct"));
  const std::string boxes =
      run_lines(g,
                "push.s \"broken\" | sys page_create_file 1 | stp.i @broken@GLOBAL | "
                "push.s \"broken\" | sys page_create_file 1 | pop | "
                "push.s \"cut\" | sys page_create_file 1 | stp.i @cut@GLOBAL | "
                "push.s \"diff\" | sys page_create_file 1 | stp.i @diff@GLOBAL");
  // The PNG is read once; its box and the missing base's retry box are the only ones.
  EXPECT_EQ(boxes, "PNG エラー\n差分元画像[gone.rct]が存在しません\n");
  // An unreadable PNG still leaves a one-pixel page.
  EXPECT_EQ(page(g, "@broken@GLOBAL")->width, 1);
  const Page* cut = page(g, "@cut@GLOBAL");
  ASSERT_TRUE(cut);
  // The pixels decoded before the copy from before the start stay on the page; the rows after it
  // stay 0.
  EXPECT_EQ(cut->row(0)[5], 4);  // the second pixel's red
  EXPECT_EQ(cut->row(1)[0], 0);
  // The difference picture whose base is missing is still shown from its own data, with red 255.
  EXPECT_EQ(page(g, "@diff@GLOBAL")->row(0)[2], 255);
  // The log is written in CP932 and is converted to UTF-8 before matching.
  const std::string log = cp932_to_utf8_lossy(test::read_file(g.dir / "debugout.log"));
  EXPECT_THAT(log, HasSubstr("画像ファイル[cut.rct]のデータが壊れています"));
  EXPECT_THAT(log, HasSubstr("PNG [broken.png]"));
}

// With release_mode on, a missing picture's sizes come back as 1 and no box is shown.
TEST(PictureBuiltinTest, InReleaseModeAMissingPicturesSizeIsOne) {
  ScriptGame g;
  g.prepare_sources();
  g.engine.sources->release_mode = true;
  const std::string boxes = run_lines(g,
                                      "push.s \"none\" | sys pic_len_x 1 | stp.i @w@GLOBAL | "
                                      "push.s \"none\" | sys pic_len_y 1 | stp.i @h@GLOBAL");
  EXPECT_EQ(boxes, "");
  EXPECT_EQ(g.global_int("@w@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@h@GLOBAL"), 1);
}

}  // namespace
}  // namespace vostel
