// The graphic operations as scripts call them: every refusal with its own text, clipping at the
// pages' edges, alpha pages that follow their pages, the level and alpha copies, rotation,
// stretching and the mosaic read back pixel by pixel, and a change of the front page reaching the
// window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/grp_call.h"
#include "graphics/page.h"
#include "script/general.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::call;
using test::IntCase;
using test::ScriptGame;
using test::set;

// Joins the parts with " | ", the separator between instructions in the assembly text; no parts
// give an empty string.
std::string lines(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " | ") + p;
  return out;
}

// Built once and put at the head of a script: @c is an 8 x 8 full-colour page and @g an 8 x 8
// paletted one (the cases below report it as 256 colours). @small is a 2 x 2 paletted page. @short
// holds 255 integers, one fewer than @table's 256, so it is the array the tabled copy and
// make_alfa_table report as too short.
const std::string kPages = lines({
    set("c", call("page_create", {"8", "8"}, true)),
    set("g", call("page_create", {"8", "8", "0"}, true)),
    set("small", call("page_create", {"2", "2", "0"}, true)),
    "push.i 255 | sys int_array_create 1 | stp.ia @short@GLOBAL",
    "push.i 256 | sys int_array_create 1 | stp.ia @table@GLOBAL",
});

// Every refusing call runs in one script, one after another. Each must add exactly one line to the
// box texts, in the order of the cases, and nothing more.
TEST(GrpOpsBuiltinTest, EveryRefusalIsReportedWithItsOwnText) {
  const std::vector<std::string> rect = {"0", "0", "8", "8"};
  // Source page, source rectangle 0, 0, 8, 8, destination page and its position 0, 0. These are in
  // reading order; call pushes them last first.
  auto copy_args = [&](const std::string& src, const std::string& dst) {
    return std::vector<std::string>{src, "0", "0", "8", "8", dst, "0", "0"};
  };
  // The same copy arguments followed by the base page and an integer array given by its global
  // name; "ia:" makes push_arg load it as an array.
  auto tabled = [&](const std::string& src, const std::string& dst, const std::string& base,
                    const std::string& table) {
    std::vector<std::string> a = copy_args(src, dst);
    a.push_back(base);
    a.push_back("ia:" + table);
    return call("grp_alfa_tabled_copy", a);
  };
  // A quarter turn at scale 1 by 1, the angle and scales pushed as floats, between two 8 x 8
  // rectangles.
  auto modify = [&](const std::string& src, const std::string& dst) {
    return call("grp_modify_copy",
                {src, "0", "0", "8", "8", dst, "0", "0", "8", "8", "f:90", "f:1", "f:1"});
  };
  // The whole 8 x 8 source shrunk into a 4 x 4 rectangle of the destination.
  auto modcopy = [&](const std::string& src, const std::string& dst) {
    return call("grp_modcopy", {src, "0", "0", "8", "8", dst, "0", "0", "4", "4"});
  };
  // 99 stands for a page handle that none of the pages made in kPages takes. The "0" table names
  // the global array @0@GLOBAL, which nothing creates, and it gets the same too-few-elements text
  // as @short.
  const std::pair<std::string, const char*> cases[] = {
      {call("grp_extboxfill", {"99", "0", "0", "1", "1", "0", "0"}),
       "grp_extboxfill : ページが存在しません"},
      {call("grp_mulboxfill", {"99", "0", "0", "1", "1", "0"}),
       "grp_mulboxfill : ページが存在しません"},
      {call("grp_mulboxfill", {"@g", "0", "0", "1", "1", "0"}),
       "grp_mulboxfill : 256色には対応していません。"},
      {call("grp_reverse", {"99", "0", "0", "1", "1"}), "grp_reverse : ページが存在しません"},
      {call("grp_reverse", {"@g", "0", "0", "1", "1"}),
       "grp_reverse : 256色には対応していません。"},
      {call("grp_sepia", {"99", "0", "0", "1", "1", "0", "0"}), "grp_sepia : ページが存在しません"},
      {call("grp_copy", copy_args("99", "@c")), "grp_copy : 転送元ページが存在しません"},
      {call("grp_copy", copy_args("@c", "99")), "grp_copy : 転送先ページが存在しません"},
      {call("grp_copy", copy_args("@c", "@g")), "grp_copy : 24Bit->8Bitのコピーです"},
      {call("grp_swap", copy_args("99", "@c")), "grp_swap : 転送元ページが存在しません"},
      {call("grp_swap", copy_args("@c", "99")), "grp_swap : 転送先ページが存在しません"},
      {call("grp_swap", copy_args("@c", "@g")), "grp_swap : 24Bit->8Bitのコピーです"},
      {call("grp_swap", copy_args("@g", "@c")), "grp_swap : 8Bit->24Bitのコピーです"},
      {call("grp_extcopy", copy_args("99", "@c")), "grp_extcopy : 転送元ページが存在しません"},
      {call("grp_extcopy", copy_args("@c", "99")), "grp_extcopy : 転送先ページが存在しません"},
      {call("grp_extcopy", copy_args("@g", "@g")), "grp_extcopy : 転送先に8ビットは指定できません"},
      {tabled("99", "@c", "@g", "table"), "grp_alfa_tabled_copy : 転送元ページが存在しません"},
      {tabled("@c", "99", "@g", "table"), "grp_alfa_tabled_copy : 転送先ページが存在しません"},
      {tabled("@c", "@c", "99", "table"), "grp_alfa_tabled_copy : αのベースページが存在しません"},
      {tabled("@c", "@c", "@c", "table"),
       "grp_alfa_tabled_copy : αのページが８ビットでは有りません"},
      {tabled("@c", "@g", "@g", "table"), "grp_alfa_tabled_copy : 24Bit->8Bitのコピーです"},
      {tabled("@c", "@c", "@g", "short"), "grp_alfa_tabled_copy : 配列の要素が不足しています。"},
      {tabled("@c", "@c", "@g", "0"), "grp_alfa_tabled_copy : 配列の要素が不足しています。"},
      // Refusals of this engine's own: a blend cannot write a paletted page, and a base smaller
      // than the rectangle has no transparency for all of it.
      {tabled("@g", "@g", "@g", "table"), "grp_alfa_tabled_copy : 転送先に8ビットは指定できません"},
      {tabled("@c", "@c", "@small", "table"),
       "grp_alfa_tabled_copy : αのベースページが転送元より小さいです"},
      {call("make_alfa_table", {"99", "@g", "ia:table"}),
       "make_alfa_table : 転送元ページが存在しません"},
      {call("make_alfa_table", {"@g", "99", "ia:table"}),
       "make_alfa_table : 転送先ページが存在しません"},
      {call("make_alfa_table", {"@c", "@c", "ia:table"}),
       "make_alfa_table : 転送元αのページが８ビットでは有りません"},
      {call("make_alfa_table", {"@g", "@c", "ia:table"}),
       "make_alfa_table : 転送先αのページが８ビットでは有りません"},
      {call("make_alfa_table", {"@g", "@g", "ia:short"}),
       "make_alfa_table : 配列の要素が不足しています。"},
      {modify("99", "@c"), "grp_modify_copy : 転送元ページが存在しません"},
      {modify("@c", "99"), "grp_modify_copy : 転送先ページが存在しません"},
      {call("make_mosaic", {"99", "0", "0", "8", "8", "@c", "0", "0", "2"}),
       "make_mosaic : 転送元ページが存在しません"},
      {call("make_mosaic", {"@c", "0", "0", "8", "8", "99", "0", "0", "2"}),
       "make_mosaic : 転送先ページが存在しません"},
      {call("make_mosaic", {"@c", "0", "0", "8", "8", "@g", "0", "0", "2"}),
       "make_mosaic : 8Bitには対応していません"},
      {modcopy("99", "@c"), "grp_modcopy : 転送元ページが存在しません"},
      {modcopy("@c", "99"), "grp_modcopy : 転送先ページが存在しません"},
  };
  // kPages first, so every page and array the cases name exists before any case runs.
  std::string body = kPages;
  for (const auto& [code, message] : cases) body += " | " + code;
  ScriptGame g;
  g.module("start", test::entry_module(body));
  // The refusals only report; the script still runs to its end.
  EXPECT_EQ(g.run(), kTurnRestart);
  // Each report is one line of the box texts, so line n belongs to case n.
  std::istringstream boxes(g.box_texts());
  std::string line;
  for (const auto& [code, message] : cases) {
    // Stops at the first missing line, as every later pairing of line and case would then be off
    // by one.
    ASSERT_TRUE(std::getline(boxes, line)) << "no report for " << code;
    // Only the end is compared, so any text the report puts before the message does not matter.
    EXPECT_THAT(line, ::testing::EndsWith(message)) << code;
  }
  // A line left over would be a report that no case asked for.
  EXPECT_FALSE(std::getline(boxes, line)) << line;
}

// The copy's source rectangle runs from (-1, -1) to (2, 2). Cut to page a, it starts at (0, 0),
// and moved by the same amount it lands at (2, 2) of b. Page b cuts it to (2, 2)..(3, 3), so only
// a's (0, 0) and (1, 1) arrive.
TEST(GrpOpsBuiltinTest, CopiesClipAtTheEdgesAndCarryTheirAlphaPages) {
  ScriptGame g;
  const std::string setup = lines({
      set("a", call("page_create_withalfa", {"4", "4"}, true)),
      set("b", call("page_create_withalfa", {"4", "4"}, true)),
      set("aa", call("get_alfapage", {"@a"}, true)),
      set("ba", call("get_alfapage", {"@b"}, true)),
      call("grp_boxfill", {"@a", "0", "0", "4", "4", "0x112233"}),
      call("grp_point_set", {"@a", "1", "1", "0x445566"}),
      call("grp_point_set", {"@aa", "1", "1", "77"}),
      // From (-1, -1): the part on the source lands at (2, 2) and is cut by the destination.
      call("grp_copy", {"@a", "-1", "-1", "4", "4", "@b", "1", "1"}),
  });
  // The alpha pages are paletted, so a's alpha of 77 at (1, 1) reads back from b's alpha at (3, 3)
  // through the grey ramp as 0x4D4D4D. (2, 2) gets a's alpha 0 from (0, 0), and b's (1, 1) lies
  // outside what was copied.
  test::expect_ints(g,
                    {
                        {call("grp_point_get", {"@b", "2", "2"}, true), 0x112233},
                        {call("grp_point_get", {"@b", "3", "3"}, true), 0x445566},
                        {call("grp_point_get", {"@b", "1", "1"}, true), 0},
                        {call("grp_point_get", {"@ba", "3", "3"}, true), 0x4D4D4D},
                        {call("grp_point_get", {"@ba", "2", "2"}, true), 0},
                    },
                    setup);
  // No call in the setup or the probes was refused.
  EXPECT_EQ(g.box_texts(), "");
}

// @s has no alpha page. @sa has one whose (0, 0) is 100 and whose (1, 0) stays 0, so the level and
// the source's alpha are each seen alone and added together.
TEST(GrpOpsBuiltinTest, ExtendedCopiesBlendAtTheirLevelOrThroughTheSourcesAlpha) {
  ScriptGame g;
  // Puts @d back to 0x101010 before each copy, so every case blends over the same destination.
  auto fresh = [](const std::string& page) {
    return call("grp_boxfill", {page, "0", "0", "2", "1", "0x101010"});
  };
  auto extcopy = [](const std::string& src, const std::string& level) {
    return call("grp_extcopy", {src, "0", "0", "2", "1", "@d", "0", "0", level});
  };
  const std::string prepare = lines({
      set("s", call("page_create", {"2", "1"}, true)),
      set("sa", call("page_create_withalfa", {"2", "1"}, true)),
      set("alpha", call("get_alfapage", {"@sa"}, true)),
      set("d", call("page_create", {"2", "1"}, true)),
      call("grp_boxfill", {"@s", "0", "0", "2", "1", "0xC8C8C8"}),
      call("grp_boxfill", {"@sa", "0", "0", "2", "1", "0xC8C8C8"}),
      call("grp_point_set", {"@alpha", "0", "0", "100"}),
  });
  // Reads @d at (0, 0), the pixel each case checks unless it names another.
  const std::string probe = call("grp_point_get", {"@d", "0", "0"}, true);
  // Level 100 leaves 156 of the source: (16 x 101 + 200 x 156) >> 8 = 32816 >> 8 = 128. With @sa
  // at level 0, the alpha of 100 gives the same sum, and with level 200 the sum of 300 passes 254
  // and keeps the destination.
  test::expect_ints(
      g,
      {
          // (16 x 101 + 200 x 156) >> 8
          {lines({fresh("@d"), extcopy("@s", "100"), probe}), 0x808080},
          {lines({fresh("@d"), extcopy("@s", "300"), probe}), 0x101010},  // 255 at most
          {lines({fresh("@d"), extcopy("@s", "-5"), probe}), 0xC8C8C8},   // 0 at least
          {lines({fresh("@d"), extcopy("@sa", "0"), probe}), 0x808080},   // alpha 100
          {lines({fresh("@d"), extcopy("@sa", "0"), call("grp_point_get", {"@d", "1", "0"}, true)}),
           0xC8C8C8},                                                      // alpha 0
          {lines({fresh("@d"), extcopy("@sa", "200"), probe}), 0x101010},  // T = 300
      },
      prepare);
  EXPECT_EQ(g.box_texts(), "");
}

// Row pixel x holds colour x + 1 and alpha 10 x. The 4 x 1 row shrunk into the 2 x 1 @half takes
// columns 1 and 3, giving colours 2 and 4, and column 3's alpha of 30 reads back through the grey
// ramp as 0x1E1E1E.
TEST(GrpOpsBuiltinTest, StretchAndRotationTakeTheirPixelsAndAlphaPagesAlong) {
  ScriptGame g;
  std::string setup = lines({
      set("row", call("page_create_withalfa", {"4", "1"}, true)),
      set("half", call("page_create_withalfa", {"2", "1"}, true)),
      set("turned", call("page_create", {"3", "3"}, true)),
      set("row_alpha", call("get_alfapage", {"@row"}, true)),
      set("half_alpha", call("get_alfapage", {"@half"}, true)),
  });
  // The loop's values go into the assembly text as decimal integers, and the colours 1 to 4 are
  // read back as the same integers.
  for (int x = 0; x < 4; ++x) {
    const std::string xs = std::to_string(x);
    setup += " | " + call("grp_point_set", {"@row", xs, "0", std::to_string(x + 1)});
    setup += " | " + call("grp_point_set", {"@row_alpha", xs, "0", std::to_string(10 * x)});
  }
  // The stretch comes before the rotation, and both read @row as the loop left it.
  setup += " | " + call("grp_modcopy", {"@row", "0", "0", "4", "1", "@half", "0", "0", "2", "1"});
  // A quarter turn of the 4 x 1 row about its centre (2, 0) into the middle column.
  setup += " | " + call("grp_modify_copy", {"@row", "0", "0", "4", "1", "@turned", "0", "0", "3",
                                            "3", "f:90", "f:1", "f:1"});
  // Turned upright, source columns 1, 2 and 3 land in rows 0, 1 and 2 of column 1. Column 0 of
  // @turned is not drawn and stays 0.
  test::expect_ints(g,
                    {
                        {call("grp_point_get", {"@half", "0", "0"}, true), 2},
                        {call("grp_point_get", {"@half", "1", "0"}, true), 4},
                        {call("grp_point_get", {"@half_alpha", "1", "0"}, true), 0x1E1E1E},
                        {call("grp_point_get", {"@turned", "1", "0"}, true), 2},
                        {call("grp_point_get", {"@turned", "1", "1"}, true), 3},
                        {call("grp_point_get", {"@turned", "1", "2"}, true), 4},
                        {call("grp_point_get", {"@turned", "0", "1"}, true), 0},
                    },
                    setup);
  EXPECT_EQ(g.box_texts(), "");
}

// Two 4 x 4 blocks each take three picks of a row and a column, so the mosaic takes 12 numbers
// from the script's generator. The later rand is then expected to return the 13th.
TEST(GrpOpsBuiltinTest, TheMosaicDrawsFromTheScriptsRandomNumbers) {
  ScriptGame g;
  random_seed(g.engine, 7);
  g.module("start", test::entry_module(lines({
                        set("p", call("page_create", {"8", "4"}, true)),
                        // Two blocks of 4 x 4: six draws each.
                        call("make_mosaic", {"@p", "0", "0", "8", "4", "@p", "0", "0", "4"}),
                        set("r", call("rand", {"32768"}, true)),
                    })));
  EXPECT_EQ(g.run(), kTurnRestart);
  // The same seed again, so the generator repeats what the script drew.
  random_seed(g.engine, 7);
  // Skips the 12 numbers the mosaic took, leaving the one rand should have returned.
  for (int i = 0; i < 12; ++i) random_next(g.engine);
  EXPECT_EQ(g.global_int("@r@GLOBAL"), random_next(g.engine));
  EXPECT_EQ(g.box_texts(), "");
}

// Over a black pixel, sepia without a level gives the dark tone whole. With 127, about half the
// old black stays: red (129 x 64) / 256 = 32.
TEST(GrpOpsBuiltinTest, SepiaKeepsTheOldPictureOnlyWhenAskedTo) {
  ScriptGame g;
  const std::string dark = std::to_string(rgb_value(64, 32, 0));
  const std::string light = std::to_string(rgb_value(255, 255, 192));
  const std::string setup = set("p", call("page_create", {"2", "1"}, true));
  test::expect_ints(g,
                    {
                        {lines({call("grp_sepia", {"@p", "0", "0", "1", "1", dark, light}),
                                call("grp_point_get", {"@p", "0", "0"}, true)}),
                         rgb_value(64, 32, 0)},
                        {lines({call("grp_sepia", {"@p", "1", "0", "1", "1", dark, light, "127"}),
                                call("grp_point_get", {"@p", "1", "0"}, true)}),
                         rgb_value(32, 16, 0)},
                    },
                    setup);
}

TEST(GrpOpsBuiltinTest, AlphaTablesFromScriptArraysFadeAlongTheBase) {
  ScriptGame g;
  // The script fills @t with t[i] = 255 - i for i from 0 to 255. Base 0 then maps to 255, which
  // leaves the destination, and base 255 maps to 0, which copies the white source. make_alfa_table
  // writes the same mapping into @remapped.
  const std::string setup = lines({
      // table[i] = 255 - i: the base's opaque parts become transparent and the reverse.
      "push.i 256 | sys int_array_create 1 | stp.ia @t@GLOBAL",
      "push.i 0 | stp.i @i@GLOBAL",
      "fill: load.i @i@GLOBAL | push.i 256 | lt.i | jf filled",
      "push.i 255 | load.i @i@GLOBAL | sub.i | load.i @i@GLOBAL | estp.i @t@GLOBAL",
      "push.i 1 | stp.add.i @i@GLOBAL | jmp fill",
      "filled: " + set("src", call("page_create", {"2", "1"}, true)),
      set("dst", call("page_create", {"2", "1"}, true)),
      set("base", call("page_create", {"2", "1", "0"}, true)),
      set("remapped", call("page_create", {"2", "1", "0"}, true)),
      call("grp_boxfill", {"@src", "0", "0", "2", "1", "0xFFFFFF"}),
      call("grp_point_set", {"@base", "1", "0", "255"}),
      call("grp_alfa_tabled_copy", {"@src", "0", "0", "2", "1", "@dst", "0", "0", "@base", "ia:t"}),
      call("make_alfa_table", {"@base", "@remapped", "ia:t"}),
  });
  // A remapped value of 255 reads back through the grey ramp as 0xFFFFFF. get_alfapage of @src is
  // still 0, since the tabled copy gives the source no alpha page.
  test::expect_ints(g,
                    {
                        {call("grp_point_get", {"@dst", "0", "0"}, true), 0},
                        {call("grp_point_get", {"@dst", "1", "0"}, true), 0xFFFFFF},
                        {call("grp_point_get", {"@remapped", "0", "0"}, true), 0xFFFFFF},
                        {call("grp_point_get", {"@remapped", "1", "0"}, true), 0},
                        {call("get_alfapage", {"@src"}, true), 0},
                    },
                    setup);
  EXPECT_EQ(g.box_texts(), "");
}

// A reverse of 100 x 100 at (600, 400) on the 640 x 480 front page is cut to x 600..639 and y
// 400..479. The wait lets the window receive the changed frame.
TEST(GrpOpsBuiltinTest, AnOperationOnTheFrontPageIsShown) {
  ScriptGame g;
  create_window(g.engine);
  g.module("start", test::entry_module(lines({
                        set("f", call("get_frontbuffer", {}, true)),
                        call("grp_reverse", {"@f", "600", "400", "100", "100"}),
                        call("time_wait", {"20"}),
                    })));
  EXPECT_EQ(g.run(), kTurnRestart);
  ASSERT_EQ(g.platform.frame_width(), 640);
  const std::vector<uint8_t>& frame = g.platform.last_frame();
  // The frame holds three bytes a pixel in rows 640 pixels wide.
  const size_t stride = 640 * 3;
  EXPECT_EQ(frame[479 * stride + 639 * 3], 0xFF);  // inverted black
  // Row 399 lies above the reversed rectangle, so it keeps its black.
  EXPECT_EQ(frame[399 * stride + 639 * 3], 0);
}

}  // namespace
}  // namespace vostel
