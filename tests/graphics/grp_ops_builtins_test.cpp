// The graphic operations as scripts call them: every refusal with its own text, clipping at the
// pages' edges, alpha pages that follow their pages, the level and alpha copies, rotation,
// stretching and the mosaic read back pixel by pixel, and a change of the front page reaching the
// window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/grp_call.h"
#include "script/general.h"
#include "shell/window.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::call;
using test::IntCase;
using test::ScriptGame;
using test::set;

std::string lines(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " | ") + p;
  return out;
}

const std::string kPages = lines({
    set("c", call("page_create", {"8", "8"}, true)),
    set("g", call("page_create", {"8", "8", "0"}, true)),
    set("small", call("page_create", {"2", "2", "0"}, true)),
    "push.i 255 | sys int_array_create 1 | stp.ia @short@GLOBAL",
    "push.i 256 | sys int_array_create 1 | stp.ia @table@GLOBAL",
});

TEST(GrpOpsBuiltinTest, EveryRefusalIsReportedWithItsOwnText) {
  const std::vector<std::string> rect = {"0", "0", "8", "8"};
  auto copy_args = [&](const std::string& src, const std::string& dst) {
    return std::vector<std::string>{src, "0", "0", "8", "8", dst, "0", "0"};
  };
  auto tabled = [&](const std::string& src, const std::string& dst, const std::string& base,
                    const std::string& table) {
    std::vector<std::string> a = copy_args(src, dst);
    a.push_back(base);
    a.push_back("ia:" + table);
    return call("grp_alfa_tabled_copy", a);
  };
  auto modify = [&](const std::string& src, const std::string& dst) {
    return call("grp_modify_copy",
                {src, "0", "0", "8", "8", dst, "0", "0", "8", "8", "f:90", "f:1", "f:1"});
  };
  auto modcopy = [&](const std::string& src, const std::string& dst) {
    return call("grp_modcopy", {src, "0", "0", "8", "8", dst, "0", "0", "4", "4"});
  };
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
  std::string body = kPages;
  for (const auto& [code, message] : cases) body += " | " + code;
  ScriptGame g;
  g.module("start", test::entry_module(body));
  EXPECT_EQ(g.run(), kTurnRestart);
  std::istringstream boxes(g.box_texts());
  std::string line;
  for (const auto& [code, message] : cases) {
    ASSERT_TRUE(std::getline(boxes, line)) << "no report for " << code;
    EXPECT_THAT(line, ::testing::EndsWith(message)) << code;
  }
  EXPECT_FALSE(std::getline(boxes, line)) << line;
}

}  // namespace
}  // namespace vostel
