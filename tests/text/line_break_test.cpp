// Line breaking as the console does it, with characters of fixed advance (20 for full width, 10
// for half width): the cut at the area's edge, the line-start and line-end rules of both types,
// the indent of a quote, spreading a proportional line, and lists searched by character.
#include "text/line_break.h"

#include "text/console.h"

#include <gtest/gtest.h>

#include <string>

#include "common/encoding.h"
#include "common/sjis.h"

namespace vostel {
namespace {

int32_t fixed_advance(uint16_t code) {
  return code > 0xFF ? 20 : 10;
}  // codes as the font engine takes them

struct Breaker {
  std::string start_forbidden = sjis(kDefaultLineStartForbidden);
  std::string end_forbidden = sjis(kDefaultLineEndForbidden);
  BreakRules rules;
  FontSettings s;
  Breaker(int32_t area_w, int32_t type = 0) {
    rules.start_forbidden = start_forbidden;
    rules.end_forbidden = end_forbidden;
    rules.type = type;
    s.left = 0;
    s.area_w = area_w;
    s.width = 10;
  }
  // The first line of the text (UTF-8), and what remains.
  std::pair<std::string, std::string> cut(const char* utf8, int32_t pen_x = 0) {
    const std::string text = sjis(utf8);
    const BrokenLine line = break_line(text, pen_x, s, rules, fixed_advance);
    last = line;
    return {cp932_to_utf8_lossy(text.substr(line.skipped, line.taken)),
            cp932_to_utf8_lossy(text.substr(line.skipped + line.taken))};
  }
  BrokenLine last;
};

TEST(LineBreakTest, TheRulesMoveCharactersToTheNextLine) {
  struct Case {
    const char* name;
    int32_t area_w;
    int32_t type;
    const char* text;
    const char* first;
  };
  const Case cases[] = {
      {"twelve in an area of ten", 200, 0, "あいうえおかきくけこさし", "あいうえおかきくけこ"},
      {"an opening bracket at the end moves", 200, 0, "あいうえおかきくけ「こさ",
       "あいうえおかきくけ"},
      {"a full stop pulls its predecessor", 200, 0, "あいうえおかきくけこ。さ",
       "あいうえおかきくけ"},
      {"a bracket before the last stays", 200, 0, "あいうえおかきく「こ。さ",
       "あいうえおかきく「こ"},
      // 父 has a second byte that is a list byte; as a character it is in no list.
      {"a double-byte character by character", 200, 0, "あいうえおかきくけこ父さ",
       "あいうえおかきくけこ"},
      {"the last cell is kept", 200, 1, "あいうえおかきくけこさし", "あいうえおかきくけ"},
      {"punctuation hangs in the kept cell", 200, 1, "あいうえおかきくけ。さし",
       "あいうえおかきくけ。"},
      {"narrower than one character", 15, 0, "あいう", "あ"},
      {"everything fits", 200, 0, "あいう", "あいう"},
  };
  for (const Case& c : cases) {
    Breaker t(c.area_w, c.type);
    EXPECT_EQ(t.cut(c.text).first, c.first) << c.name;
  }
}

TEST(LineBreakTest, APenAlreadyOnTheLineGetsAnEmptyLineBeforeTheNarrowCase) {
  Breaker t(15);
  EXPECT_EQ(t.cut("あいう", 5).first, "");  // the caller moves to the next line
  EXPECT_EQ(t.cut("あいう", 0).first, "あ");
}

TEST(LineBreakTest, AQuoteIndentsItsContinuationLines) {
  Breaker t(200);
  t.rules.indent_offset = 1;
  t.cut("「こんにちは、今日はいい天気ですね」");
  EXPECT_EQ(t.last.indent, 21);  // the width of 「 and the offset
  t.s.indent = 21;
  t.cut("今日は」", 21);
  EXPECT_EQ(t.last.indent, 0);
  // Full-width spaces at the start of an indented line go.
  t.s.indent = 21;
  const auto [line, rest] = t.cut("　　今日", 21);
  EXPECT_EQ(line, "今日");
  EXPECT_EQ(t.last.skipped, 4u);
  t.rules.space_indent = false;
  t.cut("「あ");
  EXPECT_EQ(t.last.indent, 0);
}

TEST(LineBreakTest, AProportionalLineIsSpreadOverTheWidth) {
  Breaker t(205);
  t.s.proportional = true;
  // Ten characters of 20 leave 5 over nine gaps: 5 extra pixels spread over the first nine.
  t.cut("あいうえおかきくけこさ");
  ASSERT_EQ(t.last.advances.size(), 10u);
  int32_t sum = 0;
  for (int32_t a : t.last.advances) sum += a;
  EXPECT_EQ(sum, 205);
  EXPECT_EQ(t.last.advances[9], 20);  // the last character keeps its advance
  EXPECT_EQ(t.last.justified, 205);
  // The last line of a text is not spread.
  t.cut("あいう");
  EXPECT_FALSE(t.last.justified);
}

TEST(SjisSearchTest, SearchesNeverMatchInsideACharacter) {
  std::string s = sjis("ポ|－");  // ポ and － end in the byte of '|'
  EXPECT_EQ(sjis_replace_all(s, "|", " "), 1u);
  EXPECT_EQ(cp932_to_utf8_lossy(s), "ポ －");
  EXPECT_FALSE(sjis_list_has(sjis("ー、。"), sjis("父").substr(1)));
  EXPECT_EQ(sjis_find(sjis("父「"), sjis("「")), 2u);
}

}  // namespace
}  // namespace vostel

namespace vostel {
namespace {

TEST(SpeakerTest, TheNameIsTakenOutAndDoubledBracketsBecomeOne) {
  std::string text = sjis("佐藤「こんにちは」");
  EXPECT_EQ(cp932_to_utf8_lossy(*speaker_take_name(text)), "佐藤");
  EXPECT_EQ(cp932_to_utf8_lossy(text), "「こんにちは」");
  EXPECT_FALSE(speaker_take_name(text)) << "a quote at the start has no name before it";

  struct Case {
    const char* text;
    bool replay_dash;
    const char* rewritten;
    bool open;
    bool close;
    bool round;
  };
  const Case cases[] = {
      {"「（心の声）」", false, "（心の声）", true, true, true},
      {"「『本の題』」", false, "『本の題』", true, true, true},
      {"「「続き」」", false, "続き", true, true, false},
      {"「「続き」」", true, "－続き", true, true, false},
      {"「普通」", false, "「普通」", false, false, false},
  };
  for (const Case& c : cases) {
    Console console;
    std::string t = sjis(c.text);
    speaker_rewrite_brackets(console, t, c.replay_dash);
    EXPECT_EQ(cp932_to_utf8_lossy(t), c.rewritten) << c.text;
    EXPECT_EQ(console.marked_open, c.open) << c.text;
    EXPECT_EQ(console.marked_close, c.close) << c.text;
    EXPECT_EQ(console.round_brackets, c.round) << c.text;
  }
}

}  // namespace
}  // namespace vostel
