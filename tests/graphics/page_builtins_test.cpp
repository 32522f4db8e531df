// The page built-ins as scripts call them: what they make, answer and refuse, with the engine's
// own messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics/graphics.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::entry_module;
using test::ScriptGame;
using ::testing::HasSubstr;

// Runs one entry function; the boxes it showed, one text a line.
std::string run_lines(ScriptGame& g, const std::string& body) {
  // Registers the body as the entry of the start module and expects the run to end in a restart,
  // printing the boxes if it does not. The boxes are returned so that callers can check the
  // messages.
  g.module("start", entry_module(body));
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  return g.box_texts();
}

TEST(PageBuiltinTest, CreatedPagesHaveTheirSizeAndColourDepth) {
  ScriptGame g;
  // The last value pushed is the width. The 0 becomes a width of 1 with a height of 10. The colour
  // page has width 3, so its stride is 9 rounded up to 12.
  const std::string boxes =
      run_lines(g,
                "push.i 10 | push.i 0 | sys page_create 2 | stp.i @zero@GLOBAL | "
                "push.i 0 | push.i 2 | push.i 3 | sys page_create 3 | stp.i @grey@GLOBAL | "
                "push.i 2 | push.i 3 | sys page_create 2 | stp.i @colour@GLOBAL | "
                "load.i @zero@GLOBAL | sys page_len_x 1 | stp.i @zero_w@GLOBAL | "
                "load.i @zero@GLOBAL | sys page_len_y 1 | stp.i @zero_h@GLOBAL");
  // Nothing is made of a size of 0: it is reported, and the page made with 1 instead.
  EXPECT_THAT(boxes, HasSubstr("page_create : 大きさが０以下のページは作成できません"));
  EXPECT_EQ(g.global_int("@zero_w@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@zero_h@GLOBAL"), 10);
  const Pages& pages = g.engine.graphics->pages;
  const Page* zero = page_find(pages, g.global_int("@zero@GLOBAL"));
  const Page* grey = page_find(pages, g.global_int("@grey@GLOBAL"));
  const Page* colour = page_find(pages, g.global_int("@colour@GLOBAL"));
  ASSERT_TRUE(zero && grey && colour);
  EXPECT_FALSE(zero->paletted);
  // The three-argument form made a paletted page with a grey palette of four bytes an entry, so
  // entry 200 starts with 200.
  EXPECT_TRUE(grey->paletted);
  EXPECT_EQ(grey->stride, 4);
  EXPECT_EQ(grey->palette[200 * 4], 200);
  EXPECT_FALSE(colour->paletted);
  EXPECT_EQ(colour->stride, 12);
  // Pages made by scripts are not persistent.
  EXPECT_FALSE(colour->persistent);
}

TEST(PageBuiltinTest, ReleasingTakesOwnedAlphaPagesAlongAndLeavesAttachedOnes) {
  ScriptGame g;
  // page_create_withalfa makes a page with its own alpha page, and releasing the parent frees
  // both. An alpha page attached with page_set_antidata outlives the release of its parent.
  const std::string boxes =
      run_lines(g,
                "push.i 4 | push.i 4 | sys page_create_withalfa 2 | stp.i @p@GLOBAL | "
                "load.i @p@GLOBAL | sys get_alfapage 1 | stp.i @a@GLOBAL | "
                "load.i @p@GLOBAL | sysp page_release 1 | "
                "load.i @p@GLOBAL | sys page_is_exist 1 | stp.i @p_left@GLOBAL | "
                "load.i @a@GLOBAL | sys page_is_exist 1 | stp.i @a_left@GLOBAL | "
                "push.i 4 | push.i 4 | sys page_create 2 | stp.i @q@GLOBAL | "
                "push.i 0 | push.i 4 | push.i 4 | sys page_create 3 | stp.i @b@GLOBAL | "
                "load.i @b@GLOBAL | load.i @q@GLOBAL | sysp page_set_antidata 2 | "
                "load.i @q@GLOBAL | sys get_alfapage 1 | stp.i @q_alpha@GLOBAL | "
                "load.i @q@GLOBAL | sysp page_release 1 | "
                "load.i @b@GLOBAL | sys page_is_exist 1 | stp.i @b_left@GLOBAL");
  // None of these steps is refused, so no box is shown.
  EXPECT_EQ(boxes, "");
  EXPECT_NE(g.global_int("@a@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@p_left@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@a_left@GLOBAL"), 0);
  // get_alfapage on q answers b, so the value pushed first to page_set_antidata is the alpha page
  // and the value pushed last is the parent.
  EXPECT_EQ(g.global_int("@q_alpha@GLOBAL"), g.global_int("@b@GLOBAL"));
  EXPECT_EQ(g.global_int("@b_left@GLOBAL"), 1);
}

TEST(PageBuiltinTest, EachRefusalHasItsOwnMessage) {
  // (statement, message)
  const std::pair<std::string, std::string> cases[] = {
      {"push.i 12345 | sysp page_release 1", "page_release : ページが存在しません"},
      {"push.i 12345 | sys page_len_x 1 | pop", "page_len_x : ページが存在しません"},
      {"push.i 12345 | sys page_len_y 1 | pop", "page_len_y : ページが存在しません"},
      {"push.i 12345 | sys get_alfapage 1 | pop", "get_alfapage : 指定ページが存在しません"},
      {"push.i 12345 | sys set_frontbuffer 1 | pop", "set_frontbuffer : ページが存在しません"},
      {"load.i @full@GLOBAL | push.i 12345 | sysp page_set_antidata 2",
       "set_antidata : 設定の親ページが存在しません"},
      {"push.i 12345 | load.i @full@GLOBAL | sysp page_set_antidata 2",
       "set_antidata : αページが存在しません"},
      {"load.i @full@GLOBAL | load.i @full@GLOBAL | sysp page_set_antidata 2",
       "page_set_antidata : αデータのページは８ビットで無いといけません"},
      {"load.i @small@GLOBAL | load.i @full@GLOBAL | sysp page_set_antidata 2",
       "page_set_antidata : ページの大きさをそろえる必要が有ります。"},
      {"push.i 0 | push.i 5 | sys page_create_withalfa 2 | pop",
       "page_create_withalfa : 大きさが０以下のページは作成できません"},
  };
  // Each case starts from an 8 x 8 full-colour page and a 4 x 4 paletted page and must give
  // exactly one box carrying its own message. The full-colour page is refused as an alpha page,
  // and the paletted one is refused for its size.
  for (const auto& [code, message] : cases) {
    ScriptGame g;
    const std::string boxes =
        run_lines(g,
                  "push.i 8 | push.i 8 | sys page_create 2 | stp.i @full@GLOBAL | "
                  "push.i 0 | push.i 4 | push.i 4 | sys page_create 3 | stp.i @small@GLOBAL | " +
                      code);
    EXPECT_THAT(boxes, HasSubstr(message)) << code;
    EXPECT_EQ(g.platform.boxes().size(), 1u) << code;
  }
}

TEST(PageBuiltinTest, TheFrontPageIsSwappedAndGuarded) {
  ScriptGame g;
  // create_window gives the screen a front page made at start-up. Releasing that page is ignored
  // without a box, and set_frontbuffer answers the previous front. Releasing the page now shown is
  // refused, and that refusal is the one box of the run.
  create_window(g.engine);
  const int32_t startup = g.engine.graphics->screen.front;
  const std::string boxes =
      run_lines(g,
                "sys get_frontbuffer 0 | stp.i @startup@GLOBAL | "
                // The start-up front page is kept whatever a script says, and nothing is reported.
                "load.i @startup@GLOBAL | sysp page_release 1 | "
                "load.i @startup@GLOBAL | sys page_is_exist 1 | stp.i @kept@GLOBAL | "
                "push.i 32 | push.i 32 | sys page_create 2 | stp.i @p@GLOBAL | "
                "load.i @p@GLOBAL | sys set_frontbuffer 1 | stp.i @old@GLOBAL | "
                "sys get_frontbuffer 0 | stp.i @now@GLOBAL | "
                // A transient page is not released while the window shows it.
                "load.i @p@GLOBAL | sysp page_release 1 | "
                "load.i @p@GLOBAL | sys page_is_exist 1 | stp.i @shown_left@GLOBAL");
  EXPECT_EQ(g.global_int("@startup@GLOBAL"), startup);
  EXPECT_EQ(g.global_int("@kept@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@old@GLOBAL"), startup);
  EXPECT_EQ(g.global_int("@now@GLOBAL"), g.global_int("@p@GLOBAL"));
  EXPECT_EQ(g.global_int("@shown_left@GLOBAL"), 1);
  EXPECT_THAT(boxes, HasSubstr("page_release : 指定されたページはフロントバッファに設定されて"
                               "います\n先にフロントバッファを変更してください"));
  EXPECT_EQ(g.platform.boxes().size(), 1u);
}

TEST(PageBuiltinTest, ColourValues) {
  ScriptGame g;
  // The first value pushed is the top byte, so 255, 0, 0 gives 0xFF0000. A component of 256 adds
  // nothing, so 1, 1, 256 gives 0x010100 = 65792.
  test::expect_ints(g, {
                           {"push.i 0 | push.i 0 | push.i 255 | sys rgb 3", 255},
                           {"push.i 255 | push.i 0 | push.i 0 | sys rgb 3", 16711680},
                           {"push.i 1 | push.i 1 | push.i 256 | sys rgb 3", 65792},
                       });
}

}  // namespace
}  // namespace vostel
