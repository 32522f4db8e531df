// The font built-ins as scripts call them: the fontout family drawing into pages with its own
// settings per thread, boxes and alignment, the glyph cache file written and read back, and the
// messages for what is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "resource/environment.h"
#include "script/skip.h"
#include "shell/window.h"
#include "support/value_probe.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

using test::entry_module;
using test::ScriptGame;

struct TextGame : ScriptGame {
  TextGame() {
    env_load_text(engine, "CLIENT_WIDTH 320\nCLIENT_HEIGHT 240\n");
    create_window(engine);
  }
  std::string run_body(const std::string& body) {
    module("start", entry_module(body));
    EXPECT_EQ(run(), kTurnRestart) << box_texts();
    return box_messages();
  }
  const Page& page(const char* variable) {
    return *page_find(engine.graphics->pages, global_int(variable));
  }
};

bool have_japanese_face() {
  FreeTypeRasterizer raster;
  return !raster.face_file(sjis("ＭＳ ゴシック")).empty();
}

// Draws "テスト" white with a black outline into a 200 x 40 page at (10, 10).
const char* kOutlined =
    "push.i 40 | push.i 200 | sys page_create 2 | stp.i @p@GLOBAL | "
    "push.i 10 | push.i 10 | load.i @p@GLOBAL | sysp fontout_locate 3 | "
    "push.i 16777216 | push.i 16777215 | sysp fontout_color 2 | "
    "push.s \"テスト\" | sysp fontout 1";

TEST(TextBuiltinTest, FontoutDrawsOutlinedTextAndMovesOn) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  TextGame g;
  EXPECT_EQ(g.run_body(std::string(kOutlined) +
                       " | push.s \"ＭＳ 明朝\" | push.i 24 | push.s \"ＭＳ 明朝\" | "
                       "sysp fontout_font 2"),
            "");
  const Page& p = g.page("@p@GLOBAL");
  int white = 0;
  int black_around = 0;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t c = pixel_get(p, x, y).value_or(-1);
      white += c == 0xFFFFFF;
      // Outside the text's own cell nothing is drawn but the outline's pixel of margin.
      if (x < 9 || y < 9 || y > 31) {
        EXPECT_EQ(c, 0) << x << "," << y;
      }
      black_around += c == 0 && x >= 10 && x < 70 && y >= 10 && y < 30;
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(black_around, 0);
  // Three full-width characters advance 60; the mincho settings took their defaults.
  const std::vector<FontSettings>& stack = g.engine.text->stacks.begin()->second;
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack.back().x, 10 + 60);
  EXPECT_EQ(stack.back().width, 12);
  EXPECT_EQ(stack.back().pitch, 30);
  EXPECT_TRUE(stack.back().mincho);
}

TEST(TextBuiltinTest, ABoxCentresTheTextAndKeepsTheLine) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  TextGame g;
  // "ああああ" at size 20 is 80 wide: in a 200 x 40 box it starts at 60 and 10 rows down.
  EXPECT_EQ(g.run_body("push.i 40 | push.i 200 | sys page_create 2 | stp.i @p@GLOBAL | "
                       "push.i 0 | push.i 0 | load.i @p@GLOBAL | sysp fontout_locate 3 | "
                       "push.i 0 | push.i 40 | push.i 200 | push.s \"ああああ\" | "
                       "sysp fontout 4"),
            "");
  const FontSettings& s = g.engine.text->stacks.begin()->second.back();
  EXPECT_EQ(s.x, 60 + 80);
  EXPECT_EQ(s.y, 0);
  const Page& p = g.page("@p@GLOBAL");
  for (int32_t y = 0; y < 40; ++y) {
    EXPECT_EQ(pixel_get(p, 59, y).value_or(-1), 0) << y;  // nothing left of the text
  }
}

TEST(TextBuiltinTest, AFontFileOfTheGameIsFoundInItsFontFolder) {
  FreeTypeRasterizer raster;
  const std::string face = raster.face_file(sjis("ＭＳ ゴシック"));
  if (face.empty()) GTEST_SKIP() << "no Japanese face";
  TextGame g;
  std::filesystem::create_directories(g.dir / "font");
  std::filesystem::copy_file(face, g.dir / "font/mine.ttf");
  EXPECT_EQ(g.run_body("push.s \"mine.ttf\" | sysp load_font 1"), "");
  ASSERT_EQ(g.engine.text->installed.size(), 1u);
  EXPECT_EQ(std::filesystem::path(g.engine.text->installed[0]).filename(), "mine.ttf");
}

TEST(TextBuiltinTest, AntialiasingFollowsItsModeAndTheSkipping) {
  TextGame g;
  struct Case {
    int32_t mode;
    bool skipping;
    bool antialiased;
  };
  for (const Case& c : {Case{1, false, true}, Case{1, true, true}, Case{0, false, false},
                        Case{2, false, true}, Case{2, true, false}, Case{7, true, true}}) {
    g.engine.text->antialias_mode = c.mode;
    g.engine.skip->skip_all = c.skipping;
    EXPECT_EQ(text_antialiased(g.engine), c.antialiased) << c.mode << " " << c.skipping;
    // The render context follows, so that the font is made again at the other scale.
    EXPECT_EQ(text_render(g.engine).antialias, c.antialiased);
  }
}

TEST(TextBuiltinTest, MissingThingsAreReported) {
  TextGame g;
  EXPECT_EQ(g.run_body("push.s \"none.ttf\" | sysp load_font 1 | "
                       "push.i 0 | push.i 0 | push.i 99999 | sysp fontout_locate 3 | "
                       "sys get_frontbuffer 0 | stp.i @front@GLOBAL | "
                       "push.i 8 | push.i 8 | sys page_create 2 | stp.i @p@GLOBAL | "
                       "push.i 0 | push.i 0 | load.i @p@GLOBAL | sysp fontout_locate 3 | "
                       "load.i @p@GLOBAL | sysp page_release 1 | push.s \"x\" | sysp fontout 1"),
            "load_font: ファイル[none.ttf]が存在しません\n"
            "fontout_locate: 出力先ページが存在しません\n"
            "fontout: 出力先ページが存在しません\n");
}

TEST(TextBuiltinTest, TheGlyphCacheFileDrawsWhatAColdRenderDraws) {
  if (!have_japanese_face()) GTEST_SKIP() << "no Japanese face";
  const std::string script =
      "push.i 10 | push.i 20 | push.s \"ＭＳ ゴシック\" | sysp fontcache_open 3 | " +
      std::string(kOutlined) + " | push.i 0 | push.i 0 | push.s \"\" | sysp fontcache_open 3";
  TextGame cold;
  EXPECT_EQ(cold.run_body(script), "");
  const std::filesystem::path file = cold.dir / "savedata/fc_ＭＳ ゴシック_040x080.fcd";
  ASSERT_TRUE(std::filesystem::exists(file));
  // Three glyphs of 20 x 20.
  EXPECT_EQ(std::filesystem::file_size(file), kGlyphCacheHeaderBytes + 3 * 20 * 20);

  TextGame warm;
  std::filesystem::create_directories(warm.dir / "savedata");
  std::filesystem::copy_file(file, warm.dir / "savedata/fc_ＭＳ ゴシック_040x080.fcd");
  EXPECT_EQ(warm.run_body(script), "");
  const Page& a = cold.page("@p@GLOBAL");
  const Page& b = warm.page("@p@GLOBAL");
  EXPECT_EQ(std::vector<uint8_t>(a.bits.get(), a.bits.get() + a.byte_size()),
            std::vector<uint8_t>(b.bits.get(), b.bits.get() + b.byte_size()));
  // Nothing new was rendered, so nothing was written again: the file is as it was.
  EXPECT_EQ(std::filesystem::file_size(warm.dir / "savedata/fc_ＭＳ ゴシック_040x080.fcd"),
            kGlyphCacheHeaderBytes + 3 * 20 * 20);
}

}  // namespace
}  // namespace vostel
