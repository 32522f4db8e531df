// The sprite built-ins as scripts call them: sprites of pages and picture files on the screen,
// the waits for their movements and animations, and the engine's messages for what cannot be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "grp_call.h"
#include "picenc/picenc.h"
#include "resource/environment.h"
#include "shell/run_cycle.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::call;
using test::entry_module;
using test::ScriptGame;
using test::set;

// A game with a 160 x 120 screen.
struct SpriteGame : ScriptGame {
  // Loads the environment with a 160 x 120 client area before the window is created, in the same
  // order as the screen tests.
  SpriteGame() {
    env_load_text(engine, "CLIENT_WIDTH 160\nCLIENT_HEIGHT 120\n");
    create_window(engine);
  }
  // Runs the script to its end; the messages it raised, one a line.
  std::string run_script(const std::vector<std::string>& lines) {
    // Joins the lines with " | " between them and none before the first, so a single line stands
    // as it is.
    std::string body;
    for (const std::string& line : lines) body += (body.empty() ? "" : " | ") + line;
    module("start", entry_module(body));
    // Runs "start" with a limit of 5000 and expects it to reach its end; on failure the raised
    // texts are printed alongside.
    EXPECT_EQ(run("start", 5000), kTurnRestart) << box_texts();
    return box_messages();
  }
  Sprite* sprite(const char* variable) {
    // Reads the global variable as a sprite handle; the result may be null, and the tests assert
    // on that before using it.
    return sprite_find(engine.graphics->sprites, global_int(variable));
  }
  int32_t front_colour(int32_t x, int32_t y) {
    // The colour comes back as an integer with red in the low byte, so a flat picture of red 200
    // reads 200; -1 stands for a pixel that pixel_get returns no value for.
    return pixel_get(*page_find(engine.graphics->pages, engine.graphics->screen.front), x, y)
        .value_or(-1);
  }
  void add(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Picture files go in the data folder under the game's directory, where the file built-ins
    // look for them.
    test::write_file(dir / ("data/" + name), bytes);
  }
};

std::vector<uint8_t> flat_rct(uint32_t w, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> bgr;
  // One blue, green, red triple for each of the w x h pixels, in that byte order.
  for (uint32_t i = 0; i < w * h; ++i) bgr.insert(bgr.end(), {b, g, r});
  return picenc::rct_encode(w, h, bgr);
}

std::vector<uint8_t> flat_rc8(uint32_t w, uint32_t h, uint8_t index) {
  // Every pixel takes the same palette index; the companion tests use index 0 for an opaque mask.
  return picenc::rc8_encode(w, h, picenc::grey_palette(), std::vector<uint8_t>(w * h, index));
}

// A 16 x 16 page filled with the colour, in @name.
std::vector<std::string> filled_page(const std::string& name, int32_t colour) {
  // The new page's handle is stored in @name, and the box fill then covers all 16 x 16 pixels.
  return {set(name, call("page_create", {"16", "16"}, true)),
          call("grp_boxfill", {"@" + name, "0", "0", "16", "16", std::to_string(colour)})};
}

// The expected output keeps the engine's own wording, in which a message may name a routine other
// than the built-in called, such as is_sprite_move for sprite_is_move.
TEST(SpriteBuiltinTest, EachRefusalHasItsOwnMessage) {
  SpriteGame g;
  std::vector<std::string> script = filled_page("p", 0xFF);
  for (const auto* name : {"sprite_release", "sprite_is_move", "sprite_pos_x", "sprite_get_page",
                           "sprite_animate_define_sync", "sprite_alfa_define_sync",
                           "sprite_move_wait", "sprite_priority_high_single"}) {
    // 12345 is no sprite handle, so each of these calls is refused with its own message.
    script.push_back(call(name, {"12345"}));
  }
  script.push_back(call("sprite_move", {"12345", "0", "0"}));
  script.push_back(call("sprite_paste", {"12345", "@p"}));
  script.push_back(call("sprite_create", {"99999"}));
  // A width of zero is not refused: the sprite is made one pixel wide and its handle is kept in
  // @thin.
  script.push_back(set("thin", call("sprite_create", {"@p", "0", "0", "0", "5"}, true)));
  // Three parameters are refused, since only one or five are accepted.
  script.push_back(call("sprite_create", {"@p", "0", "0"}));
  // The destination page 99999 does not exist, so @none stays 0.
  script.push_back(set("none", call("sprite_create", {"@p", "0", "0", "4", "4", "99999"}, true)));
  script.push_back(call("sprite_priority_low", {"@thin", "12345"}));
  // Refused because @thin still shows @p; the page stays live, as the check further down confirms.
  script.push_back(call("page_release", {"@p"}));
  std::vector<std::string> cells{"@thin"};
  // Sixty-five cell and time pairs, one more than fit; the first 64 are kept.
  for (int i = 0; i < 65; ++i) cells.insert(cells.end(), {std::to_string(i), "10"});
  script.push_back(call("sprite_animate_define", cells));
  std::vector<std::string> levels{"@thin"};
  // Thirty-two level and time pairs are already reported as too many for the alpha keys.
  for (int i = 0; i < 32; ++i) levels.insert(levels.end(), {"0", "10"});
  script.push_back(call("sprite_alfa_define", levels));
  EXPECT_EQ(g.run_script(script),
            "sprite_release : スプライトが存在しません\n"
            "is_sprite_move : スプライトが存在しません\n"
            "sprite_tl_set : スプライトが存在しません\n"
            "ps_sprite_get_page: スプライトが存在しません\n"
            "sprite_animate_define : スプライトが存在しません\n"
            "sprite_alfa_define : スプライトが存在しません\n"
            "sprite_move_wait : スプライトが存在しません\n"
            "sprite_priority_high_single : 第１パラメータのスプライトが存在しません\n"
            "sprite_move : スプライトが存在しません\n"
            "sprite_paste : スプライトが存在しません\n"
            "sprite_create : ページが存在しません\n"
            "sprite_create : 大きさが０以下のスプライトは作成できません\n"
            "sprite_create : パラメータは１個か５個(_no, _x, _y, _xl, _y)のどちらかにして下さい\n"
            "sprite_create : 転送先ページが存在しません\n"
            "sprite_priority_low : 第２パラメータのスプライトが存在しません\n"
            "page_release : 指定されたページはスプライトに参照されています\n"
            "先にスプライトを解放してください\n"
            "sprite_animate_define : アニメデータが多すぎです！\n"
            "sprite_alfa_define : アニメデータが多すぎです！\n");
  // A zero width becomes one; the page a sprite shows stays.
  const Sprite* thin = g.sprite("@thin@GLOBAL");
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thin->w, 1);
  EXPECT_EQ(thin->h, 5);
  EXPECT_EQ(g.global_int("@none@GLOBAL"), 0);
  EXPECT_TRUE(page_is_live(g.engine.graphics->pages, g.global_int("@p@GLOBAL")));
  // The keys that fit stay; the animation does not start.
  EXPECT_EQ(thin->cells.keys.size(), 64u);
  // State 0: a definition that overflowed does not start the animation.
  EXPECT_EQ(thin->cells.state, 0);
}

// The red page fills x 0 to 15 and the blue one x 8 to 23, so x 12 lies where they overlap and x
// 30 is bare screen.
TEST(SpriteBuiltinTest, SpritesShowOnTheScreenInTheirOrderAndAtTheirLevel) {
  SpriteGame g;
  std::vector<std::string> script = filled_page("red", 0x0000FF);
  for (const std::string& line : filled_page("blue", 0xFF0000)) script.push_back(line);
  for (const std::string& line : {
           set("a", call("sprite_create", {"@red"}, true)),
           set("b", call("sprite_create", {"@blue"}, true)),
           call("sprite_move", {"@a", "0", "0"}),
           call("sprite_move", {"@b", "8", "0"}),
           call("frame_wait", {"0"}),
           set("top", call("sprite_get_page", {"@b"}, true)),
       }) {
    script.push_back(line);
  }
  EXPECT_EQ(g.run_script(script), "");
  EXPECT_EQ(g.front_colour(4, 4), 0x0000FF);
  EXPECT_EQ(g.front_colour(12, 4), 0xFF0000);  // the newer sprite lies on top
  EXPECT_EQ(g.front_colour(30, 4), 0);
  // sprite_get_page gives back the handle of the page the sprite was made from.
  EXPECT_EQ(g.global_int("@top@GLOBAL"), g.global_int("@blue@GLOBAL"));

  // Put under the other and faded half-way, the blue one shows through... nowhere: it is below.
  SpriteGame h;
  script = filled_page("red", 0x0000FF);
  for (const std::string& line : filled_page("blue", 0xFF0000)) script.push_back(line);
  for (const std::string& line : {
           set("a", call("sprite_create", {"@red"}, true)),
           set("b", call("sprite_create", {"@blue"}, true)),
           call("sprite_move", {"@a", "0", "0"}),
           call("sprite_move", {"@b", "8", "0"}),
           call("sprite_priority_low", {"@b"}),
           call("sprite_alfa_set", {"@a", "128"}),
           call("frame_wait", {"0"}),
       }) {
    script.push_back(line);
  }
  EXPECT_EQ(h.run_script(script), "");
  // Red at level 128 over blue: each channel (src x 128 + dst x 129) >> 8.
  EXPECT_EQ(h.front_colour(12, 4), (255 * 129 >> 8) * 65536 + (255 * 128 >> 8));
  EXPECT_EQ(h.front_colour(4, 4), 255 * 128 >> 8);  // over the black screen
}

// A move over 1000 ms, two 100 ms cells and a 300 ms fade; each wait must last at least as long as
// its change, with some slack above.
TEST(SpriteBuiltinTest, WaitsLastUntilTheMovementAndTheAnimationsEnd) {
  SpriteGame g;
  std::vector<std::string> script = filled_page("p", 0xFF);
  for (const std::string& line : {
           set("s", call("sprite_create", {"@p", "0", "0", "4", "4"}, true)),
           set("t0", call("timer_get", {}, true)),
           call("sprite_move", {"@s", "100", "0", "1000"}),
           set("moving", call("sprite_is_move", {"@s"}, true)),
           call("sprite_move_wait", {"@s"}),
           set("t1", call("timer_get", {}, true)),
           set("still", call("sprite_is_move", {"@s"}, true)),
           set("x", call("sprite_pos_x", {"@s"}, true)),
           // Two rounds of two cells, then the last one: the wait ends when the state is no
           // longer 1, that is after the first round.
           call("sprite_animate_define", {"@s", "0", "100", "1", "100"}),
           call("sprite_animate_wait", {"@s"}),
           set("t2", call("timer_get", {}, true)),
           call("sprite_alfa_set", {"@s", "255", "300"}),
           call("sprite_alfa_wait", {"@s"}),
           set("t3", call("timer_get", {}, true)),
       }) {
    script.push_back(line);
  }
  EXPECT_EQ(g.run_script(script), "");
  EXPECT_EQ(g.global_int("@moving@GLOBAL"), 1);
  EXPECT_EQ(g.global_int("@still@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@x@GLOBAL"), 100);
  const int32_t moved = g.global_int("@t1@GLOBAL") - g.global_int("@t0@GLOBAL");
  EXPECT_GE(moved, 1000);
  EXPECT_LT(moved, 1100);
  const int32_t round = g.global_int("@t2@GLOBAL") - g.global_int("@t1@GLOBAL");
  EXPECT_GE(round, 200);
  EXPECT_LT(round, 300);
  // The fade to level 255 takes 300 ms, so its wait cannot end sooner.
  EXPECT_GE(g.global_int("@t3@GLOBAL") - g.global_int("@t2@GLOBAL"), 300);
  const Sprite* s = g.sprite("@s@GLOBAL");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->level, 255);
  // State 2 means the animation carries on after the first round, the point where the wait already
  // ended.
  EXPECT_EQ(s->cells.state, 2);  // still running after its first round
}

// A picture file takes its mask from the file of the same name with "_" added, which must be 8-bit
// and of the same size.
TEST(SpriteBuiltinTest, ASpriteOfAPictureFileTakesItsCompanionAndGoesWithIt) {
  SpriteGame g;
  g.add("chara.rct", flat_rct(4, 4, 0, 0, 200));
  g.add("chara_.rc8", flat_rc8(4, 4, 0));  // opaque
  g.add("odd.rct", flat_rct(4, 4, 9, 9, 9));
  // The companion here is 3 pixels wide against a 4-pixel picture, so creation fails with the
  // message about matching sizes.
  g.add("odd_.rc8", flat_rc8(3, 4, 0));
  g.add("deep.rct", flat_rct(4, 4, 9, 9, 9));
  // This companion is full colour rather than 8-bit, so it is refused; the message still names
  // sprite_create_file.
  g.add("deep_.rct", flat_rct(4, 4, 9, 9, 9));
  const std::string messages = g.run_script({
      set("s", call("sprite_create_file", {"\"chara\""}, true)),
      call("sprite_move", {"@s", "2", "2"}),
      call("frame_wait", {"0"}),
      set("page", call("sprite_get_page", {"@s"}, true)),
      set("odd", call("sprite_create_file", {"\"odd\""}, true)),
      set("deep", call("sprite_create_file_transform", {"\"deep\""}, true)),
  });
  EXPECT_EQ(messages,
            std::string("sprite_create_file : ページの大きさをそろえる必要が有ります。\n"
                        "sprite_create_file : ファイル[deep_.rct]は8ビットでは有りません\n"));
  // The sprite at (2, 2) covers x and y 2 to 5: (3, 3) shows its red 200, while (1, 1) lies
  // outside it and stays black.
  EXPECT_EQ(g.front_colour(3, 3), 200);
  EXPECT_EQ(g.front_colour(1, 1), 0);
  EXPECT_EQ(g.global_int("@odd@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@deep@GLOBAL"), 0);
  const int32_t page = g.global_int("@page@GLOBAL");
  const Page* p = page_find(g.engine.graphics->pages, page);
  ASSERT_NE(p, nullptr);
  const int32_t alpha = p->alpha;
  // The mask was loaded as the picture page's alpha page.
  EXPECT_NE(alpha, 0);
  // Released, the sprite takes its picture and the picture's alpha page along.
  SpriteGame after;
  after.add("chara.rct", flat_rct(4, 4, 0, 0, 200));
  after.add("chara_.rc8", flat_rc8(4, 4, 0));
  after.run_script({set("s", call("sprite_create_file", {"\"chara\""}, true)),
                    set("page", call("sprite_get_page", {"@s"}, true)),
                    set("alpha", call("get_alfapage", {"@page"}, true)),
                    call("sprite_release", {"@s"})});
  EXPECT_NE(after.global_int("@alpha@GLOBAL"), 0);
  // Releasing the sprite frees both the page it loaded from the file and that page's alpha page.
  EXPECT_FALSE(page_is_live(after.engine.graphics->pages, after.global_int("@page@GLOBAL")));
  EXPECT_FALSE(page_is_live(after.engine.graphics->pages, after.global_int("@alpha@GLOBAL")));
}

}  // namespace
}  // namespace vostel
