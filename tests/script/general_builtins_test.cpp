// The general built-ins as scripts call them: arithmetic and the random generator, Shift-JIS
// strings counted by character, comma-separated fields and the text files of the game data,
// including files that are damaged or missing and handles that are stale or made up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/name_hash.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/general.h"
#include "script/report.h"
#include "support/test_host.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::expect_ints;
using test::probe_each;
using test::Probed;
using test::ScriptGame;
using ::testing::HasSubstr;

struct TextCase {
  std::string code;
  std::string expected;  // UTF-8
};

// Collects the bodies in order and has probe_each run each one after `setup`. The default setup
// pushes 0 and pops it at once, so it leaves nothing behind. The k-th probe is matched to the k-th
// case, and the loop stops at the shorter of the two vectors so neither is read past its end.
void expect_texts(ScriptGame& g, const std::vector<TextCase>& cases,
                  const std::string& setup = "push.i 0 | pop") {
  std::vector<std::string> bodies;
  for (const TextCase& c : cases) bodies.push_back(c.code);
  const std::vector<Probed> seen = probe_each(g, bodies, setup);
  for (size_t k = 0; k < seen.size() && k < cases.size(); ++k) {
    // Each body must leave a string, and its text must equal the UTF-8 expectation; the failure
    // message names the script code.
    EXPECT_EQ(seen[k].type, kTypeString) << cases[k].code;
    EXPECT_EQ(seen[k].text, cases[k].expected) << cases[k].code;
  }
}

// The generator's definition, for values the tests cannot write down.
int32_t lcg_next(uint32_t& state) {
  // Unsigned arithmetic, so the multiply and add wrap modulo 2^32. With seed 1: 1 * 214013 +
  // 2531011 = 2745024, and 2745024 >> 16 = 41, which is the first value the random test expects.
  state = state * 214013u + 2531011u;
  // Bits 16 to 30 of the new state, so every draw lies in 0..32767.
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

TEST(ScriptGeneralArithmeticTest, NumbersAndConversionsOfArguments) {
  ScriptGame g;
  // Each entry runs on the same game, and its integer result is checked. INT_MIN has no positive
  // counterpart, so abs of it is expected to stay INT_MIN.
  expect_ints(g, {
                     {"push.i 7 | push.i 3 | sys max 2", 7},
                     {"push.i -7 | push.i -3 | sys max 2", -3},
                     {"push.i 7 | push.i 3 | sys min 2", 3},
                     {"push.i -5 | push.i 2 | sys min 2", -5},
                     {"push.i -4 | sys abs 1", 4},
                     {"push.i 4 | sys abs 1", 4},
                     {"push.i -2147483648 | sys abs 1", INT_MIN},
                     // A float where an integer is expected is truncated.
                     {"push.f -2.7 | sys abs 1", 2},
                     {"push.f 1.5 | push.f 9.9 | sys max 2", 9},
                     // A text where a number is expected reads as 0, never as its address.
                     {R"(push.i -1 | push.s "9" | sys max 2)", 0},
                     {R"(push.s "x" | sys abs 1)", 0},
                     {"push.i 1 | push.s \"a\" | push.f 2.5 | sys nop 3", 0},
                     {"sys nop 0", 0},
                 });
  // None of these conversions may raise an error box.
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralArithmeticTest, AnglesTurnTheOtherWay) {
  ScriptGame g;
  const struct {
    const char* code;
    float expected;
  } cases[] = {
      {"push.f 30 | sys deg_sin 1", -0.5f},     {"push.f 90 | sys deg_sin 1", -1.0f},
      {"push.i 30 | sys deg_sin 1", -0.5f},     {"push.f 180 | sys deg_cos 1", -1.0f},
      {"push.f 0 | sys deg_cos 1", 1.0f},       {"push.f 60 | sys deg_cos 1", 0.5f},
      {"push.f 45 | sys deg_tan 1", -1.0f},     {"push.f -45 | sys deg_tan 1", 1.0f},
      {R"(push.s "30" | sys deg_sin 1)", 0.0f},
  };
  std::vector<std::string> bodies;
  for (const auto& c : cases) bodies.emplace_back(c.code);
  const std::vector<Probed> seen = probe_each(g, bodies);
  // Bounded by the probes seen, so a script that stopped early shows up as fewer checks, not as a
  // read past the end.
  for (size_t k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].type, kTypeFloat) << cases[k].code;
    EXPECT_FLOAT_EQ(seen[k].f, cases[k].expected) << cases[k].code;
  }
}

TEST(ScriptGeneralRandomTest, ASeedGivesTheSequenceOfTheCommonRuntimeGenerator) {
  ScriptGame g;
  // Seeds the engine's generator directly, so the draws below follow lcg_next from state 1.
  random_seed(g.engine, 1);
  // 41, 18467, 6334, 26500, 19169 follow seed 1; remainders truncate toward zero.
  expect_ints(g, {
                     {"push.i 32768 | sys rand 1", 41},
                     {"push.i -100 | sys rand 1", 67},
                     {"push.i 10 | sys rand 1", 4},
                     {"push.f 32768.5 | sys rand 1", 26500},
                     {"push.i -2147483648 | sys rand 1", 19169},
                 });
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralRandomTest, RandOfZeroIsReportedAndGivesZeroWithoutADraw) {
  ScriptGame g;
  random_seed(g.engine, 1);
  // The second call still gets 41, the first draw after seed 1, which shows that rand 0 consumed
  // no draw.
  expect_ints(g, {{"push.i 0 | sys rand 1", 0}, {"push.i 32768 | sys rand 1", 41}});
  // The report is a box whose text has to contain this message.
  EXPECT_THAT(g.box_texts(), HasSubstr("乱数の種に０が指定されました。"));
}

TEST(ScriptGeneralRandomTest, RandOfOneIsZeroAndRandFloatStaysBelowOne) {
  ScriptGame g;
  // Runs 20000 rounds. In each one, rand 1 must be 0, and rand_float must lie in [0, 1). Each
  // stp.bitor.i ORs a result into its global. A nonzero global therefore means that at least one
  // round broke the rule.
  random_seed(g.engine, 12345);
  // Each comparison gives -1 when it holds; the bits collect any draw out of range.
  g.module("start", R"(.entry main
main:
  push.i 20000
  stp.i @n@GLOBAL
loop:
  load.i @n@GLOBAL postdec
  jf done
  push.i 1
  sys rand 1
  stp.bitor.i @rand1@GLOBAL
  sys rand_float 0
  stp.f @r@GLOBAL
  load.f @r@GLOBAL
  push.f 1
  ge.f
  stp.bitor.i @over@GLOBAL
  load.f @r@GLOBAL
  push.f 0
  lt.f
  stp.bitor.i @under@GLOBAL
  jmp loop
done:
  ret
)");
  // kTurnRestart is what every run in these tests returns once the entry routine has returned
  // normally.
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.global_int("@rand1@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@over@GLOBAL"), 0);
  EXPECT_EQ(g.global_int("@under@GLOBAL"), 0);
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralRandomTest, RandFloatDrawsAgainInsteadOfReturningOne) {
  // A seed whose first draw is the largest value, which would make 1.0.
  uint32_t seed = 0;
  // Tries seeds from 0 upward until the first draw is 32767, the value that would divide to
  // exactly 1.0.
  for (;; ++seed) {
    uint32_t s = seed;
    if (lcg_next(s) == 32767) break;
  }
  uint32_t s = seed;
  // Skips any further 32767 draws the same way the built-in is expected to, which yields the value
  // it should divide by 32767.
  int32_t draw = lcg_next(s);
  while (draw == 32767) draw = lcg_next(s);

  ScriptGame g;
  random_seed(g.engine, seed);
  const std::vector<Probed> seen = probe_each(g, {"sys rand_float 0"});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, kTypeFloat);
  // Exact equality, so the built-in must compute draw / 32767.0 in double and then narrow to
  // float.
  EXPECT_EQ(seen[0].f, static_cast<float>(draw / 32767.0));
  EXPECT_LT(seen[0].f, 1.0f);
}

TEST(ScriptGeneralStringTest, CountsFindsAndComparesByCharacter) {
  ScriptGame g;
  const std::string a600(600, 'a');
  std::string wide300;
  // Each あ is two bytes in Shift-JIS, so 300 of them make 600 bytes.
  for (int k = 0; k < 300; ++k) wide300 += "あ";
  // Lengths and positions count characters: "あいうab" is 5. With the 511-byte cap, 600 'a' give 511,
  // and 300 あ give 255, because a 256th would need bytes 511 and 512. Argument order is needle
  // first, then haystack, so "ca" in "abcabc" is at character 2. str_hash folds case before
  // hashing, and csv_count of "" is one empty field.
  expect_ints(g, {
                     {R"(push.s "あいうab" | sys str_len 1)", 5},
                     {R"(push.s "" | sys str_len 1)", 0},
                     {"push.i 12345 | sys str_len 1", 0},
                     // Working copies hold 511 bytes and never half a character.
                     {"push.s \"" + a600 + "\" | sys str_len 1", 511},
                     {"push.s \"" + wide300 + "\" | sys str_len 1", 255},
                     // ... and end at a zero byte, as the C strings of old did.
                     {R"(push.s "ab\x00cd" | sys str_len 1)", 2},
                     {R"(push.s "ab" | push.s "ab\x00c" | sys str_compare 2)", 0},
                     {R"(push.s "b" | push.s "a" | sys str_compare 2)", 1},
                     {R"(push.s "a" | push.s "b" | sys str_compare 2)", -1},
                     {R"(push.s "abc" | push.s "abc" | sys str_compare 2)", 0},
                     {R"(push.s "abc" | push.s "ab" | sys str_compare 2)", 1},
                     {R"(push.s "a" | push.s "A" | sys str_compare 2)", 1},
                     {R"(push.s "a" | push.s "A" | sys str_compare_nocase 2)", 0},
                     // A double-byte character compares as a whole: above every single byte.
                     {R"(push.s "あ" | push.s "ｱ" | sys str_compare 2)", 1},
                     {R"(push.s "ｱ" | push.s "あ" | sys str_compare 2)", -1},
                     // Double-byte letters keep their case.
                     {R"(push.s "ａ" | push.s "Ａ" | sys str_compare_nocase 2)", 1},
                     {R"(push.s "ca" | push.s "abcabc" | sys str_find 2)", 2},
                     {R"(push.s "う" | push.s "あいう" | sys str_find 2)", 2},
                     {R"(push.s "x" | push.s "abc" | sys str_find 2)", -1},
                     {R"(push.s "" | push.s "abc" | sys str_find 2)", 0},
                     {R"(push.s "abcd" | push.s "abc" | sys str_find 2)", -1},
                     // The trail byte of ア is an "A" that is not there.
                     {R"(push.s "A" | push.s "アA" | sys str_find 2)", 1},
                     {R"(push.s "A" | push.s "ア" | sys str_find 2)", -1},
                     {R"(push.s " -42xyz" | sys str_to_int 1)", -42},
                     {R"(push.s "+7" | sys str_to_int 1)", 7},
                     {R"(push.s "abc" | sys str_to_int 1)", 0},
                     {R"(push.s "a,b,,c" | sys csv_count 1)", 4},
                     {R"(push.s "" | sys csv_count 1)", 1},
                     {R"(push.s "AbC" | sys str_hash 1)", static_cast<int32_t>(name_hash("abc"))},
                 });
  // None of the string built-ins reports anything.
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralStringTest, PartsCaseAndFieldsKeepWholeCharacters) {
  ScriptGame g;
  // str_mid takes the count, then the start, then the string. For example, start 2 and count 3 in
  // "abcdef" give "cde". A start of 10 is past the end and gives "", a count of 100 is clipped,
  // and a float start of 2.7 truncates to 2. csv_get trims blanks and tabs around a field, and
  // removes quotes only when they enclose the whole field. So " \"x, y\" ,z" splits at the comma
  // inside the quotes, and field 0 keeps a lone quote: "x.
  expect_texts(g, {
                      {R"(push.i 3 | push.i 2 | push.s "abcdef" | sys str_mid 3)", "cde"},
                      {R"(push.i 1 | push.i 10 | push.s "abcdef" | sys str_mid 3)", ""},
                      {R"(push.i 100 | push.i 4 | push.s "abcdef" | sys str_mid 3)", "ef"},
                      // Negative start and count are very large.
                      {R"(push.i 2 | push.i -1 | push.s "abcdef" | sys str_mid 3)", ""},
                      {R"(push.i -1 | push.i 1 | push.s "abcdef" | sys str_mid 3)", "bcdef"},
                      {R"(push.i 2 | push.f 2.7 | push.s "abcdef" | sys str_mid 3)", "cd"},
                      {R"(push.i 2 | push.i 1 | push.s "あいうえ" | sys str_mid 3)", "いう"},
                      {R"(push.i 3 | push.s "あいab" | sys str_left 2)", "あいa"},
                      {R"(push.i 10 | push.s "あいab" | sys str_left 2)", "あいab"},
                      {R"(push.i 0 | push.s "あいab" | sys str_left 2)", ""},
                      {R"(push.i -1 | push.s "あいab" | sys str_left 2)", "あいab"},
                      {R"(push.i 3 | push.s "あいうab" | sys str_right 2)", "うab"},
                      {R"(push.i 1 | push.s "ヂア" | sys str_right 2)", "ア"},
                      {R"(push.i 9 | push.s "ヂア" | sys str_right 2)", "ヂア"},
                      {R"(push.i -1 | push.s "ヂア" | sys str_right 2)", "ヂア"},
                      {R"(push.i 1 | push.i 12 | sys str_right 2)", ""},
                      // Only single-byte letters change, never a trail byte that looks like one.
                      {R"(push.s "ABCアＡ" | sys str_lower 1)", "abcアＡ"},
                      {R"(push.s "abcヂａ" | sys str_upper 1)", "ABCヂａ"},
                      {"push.i -123 | sys str_from_int 1", "-123"},
                      {"push.f 7.9 | sys str_from_int 1", "7"},
                      {R"(push.i 0 | push.s "a,b,,c" | sys csv_get 2)", "a"},
                      {R"(push.i 2 | push.s "a,b,,c" | sys csv_get 2)", ""},
                      {R"(push.i 3 | push.s "a,b,,c" | sys csv_get 2)", "c"},
                      {R"(push.i 4 | push.s "a,b,,c" | sys csv_get 2)", ""},
                      {R"(push.i -1 | push.s "a,b,,c" | sys csv_get 2)", ""},
                      {R"(push.i 0 | push.s " \"x, y\" ,z" | sys csv_get 2)", "\"x"},
                      {R"(push.i 1 | push.s "z, \"x y\"\t" | sys csv_get 2)", "x y"},
                      {R"(push.i 0 | push.s " \" " | sys csv_get 2)", "\""},
                      {R"(push.i 0 | push.s "\"\"" | sys csv_get 2)", ""},
                      {R"(push.i 0 | push.s "あ,い" | sys csv_get 2)", "あ"},
                  });
  // Out-of-range counts and indices give empty or clipped text, never a box.
  EXPECT_EQ(g.box_texts(), "");
}

// ---- Text files ----

TEST(ScriptGeneralTextFileTest, CommentsAndBlanksAreSkippedBetweenFields) {
  ScriptGame g;
  // Files are created under the game's data folder and opened by name alone. The first line is all
  // comment, and "// two" is cut off, so the fields are 1, 2 and 3.
  test::write_file(g.dir / "data/table.dat", "; only a comment\r\n1, 2 // two\r\n3\r\n");
  // The setup opens the file once and keeps the handle in @h@GLOBAL. Past the last field, read_int
  // gives 0 again and again, and close returns 0.
  expect_ints(g,
              {
                  {"load.i @h@GLOBAL | sys text_read_int 1", 1},
                  {"load.i @h@GLOBAL | sys text_read_int 1", 2},
                  {"load.i @h@GLOBAL | sys text_read_int 1", 3},
                  {"load.i @h@GLOBAL | sys text_read_int 1", 0},
                  {"load.i @h@GLOBAL | sys text_read_int 1", 0},
                  {"load.i @h@GLOBAL | sys text_close 1", 0},
              },
              R"(push.s "table.dat" | sys text_open 1 | stp.i @h@GLOBAL)");
  // A successful open gives a nonzero handle.
  EXPECT_NE(g.global_int("@h@GLOBAL"), 0);
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralTextFileTest, StringsAndLinesShareThePendingLine) {
  ScriptGame g;
  // Fields are separated by commas and newlines. The blank line of spaces and a tab, and the ';'
  // line, are skipped.
  test::write_file(g.dir / "data/lines.dat",
                   "\"quoted\" , plain\n  \t\n; nothing\nfirst, still one line   // note\n"
                   "x,y\n-12abc,\"\"\n");
  // read_string takes one field and removes its quotes. read_line then takes the rest of that same
  // line ("plain"), or a whole line when nothing is pending, with trailing blanks and any //
  // comment cut off. read_int stops at "abc" and drops the rest of the field, so the next string
  // is the quoted empty field that follows.
  expect_texts(g,
               {
                   {"load.i @h@GLOBAL | sys text_read_string 1", "quoted"},
                   {"load.i @h@GLOBAL | sys text_read_line 1", "plain"},
                   {"load.i @h@GLOBAL | sys text_read_line 1", "first, still one line"},
                   {"load.i @h@GLOBAL | sys text_read_string 1", "x"},
                   {"load.i @h@GLOBAL | sys text_read_line 1", "y"},
                   {"load.i @h@GLOBAL | sys text_read_int 1 | sys str_from_int 1", "-12"},
                   // A field of two quotes is there, and empty once unquoted.
                   {"load.i @h@GLOBAL | sys text_read_string 1", ""},
                   {"load.i @h@GLOBAL | sys text_read_line 1", ""},
                   {"load.i @h@GLOBAL | sys text_read_string 1", ""},
               },
               R"(push.s "lines.dat" | sys text_open 1 | stp.i @h@GLOBAL)");
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralTextFileTest, ClosedAndMadeUpHandlesReadAsTheEndOfAFile) {
  ScriptGame g;
  test::write_file(g.dir / "data/t.csv", "5,6\n7\n");
  // The file was written as t.csv, so opening T.CSV expects names to be matched without regard to
  // case.
  const std::string open = R"(push.s "T.CSV" | sys text_open 1)";
  // Handles a and b are opened in the setup. a is closed first, so every later read on it gives 0
  // or empty text, and a second close also returns 0. b keeps its own position (5, then 6, then 7
  // across the newline), while c, opened later, starts again at 5. The handles 0, -1 and 99999
  // were never issued, and the text "2" reads as 0, so all of them behave like the end of a file.
  expect_ints(g,
              {
                  {"load.i @a@GLOBAL | sys text_close 1", 0},
                  {"load.i @a@GLOBAL | sys text_read_int 1", 0},
                  {"load.i @a@GLOBAL | sys text_read_string 1 | sys str_len 1", 0},
                  {"load.i @a@GLOBAL | sys text_read_line 1 | sys str_len 1", 0},
                  {"load.i @a@GLOBAL | sys text_close 1", 0},
                  // The other handle goes on by itself.
                  {"load.i @b@GLOBAL | sys text_read_int 1", 5},
                  {open + " | stp.i @c@GLOBAL | load.i @c@GLOBAL | sys text_read_int 1", 5},
                  {"load.i @b@GLOBAL | sys text_read_int 1", 6},
                  {"push.i 0 | sys text_read_int 1", 0},
                  {"push.i -1 | sys text_read_line 1 | sys str_len 1", 0},
                  {"push.i 99999 | sys text_read_string 1 | sys str_len 1", 0},
                  {"push.i 99999 | sys text_close 1", 0},
                  {R"(push.s "2" | sys text_read_int 1)", 0},
                  {"load.i @b@GLOBAL | sys text_read_int 1", 7},
              },
              open + " | stp.i @a@GLOBAL | " + open + " | stp.i @b@GLOBAL");
  EXPECT_EQ(g.box_texts(), "");
  // Handles are never given twice in a run, not even after a close.
  const int32_t a = g.global_int("@a@GLOBAL");
  const int32_t b = g.global_int("@b@GLOBAL");
  const int32_t c = g.global_int("@c@GLOBAL");
  // All three handles are nonzero and pairwise distinct. c was opened after a was closed, so
  // handles are not reused.
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(c, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST(ScriptGeneralTextFileTest, OpenFilesAreBounded) {
  ScriptGame g;
  test::write_file(g.dir / "data/t.csv", "1\n");
  // The loop opens t.csv 256 times (postdec runs it for n = 256 down to 1). It then tries one open
  // past that, closes the last handle, and opens again.
  g.module("start", R"(.entry main
main:
  push.i 256
  stp.i @n@GLOBAL
loop:
  load.i @n@GLOBAL postdec
  jf done
  push.s "t.csv"
  sys text_open 1
  stp.i @last@GLOBAL
  jmp loop
done:
  push.s "t.csv"
  sys text_open 1
  stp.i @over@GLOBAL
  load.i @last@GLOBAL
  sys text_close 1
  pop
  push.s "t.csv"
  sys text_open 1
  stp.i @again@GLOBAL
  load.i @again@GLOBAL
  sys text_read_int 1
  stp.i @read@GLOBAL
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  // The 256th open is expected to get exactly kTextFilesOpenMax as its handle.
  EXPECT_EQ(g.global_int("@last@GLOBAL"), static_cast<int32_t>(kTextFilesOpenMax));
  // The open past the bound fails with handle 0.
  EXPECT_EQ(g.global_int("@over@GLOBAL"), 0);
  // Freeing a slot makes room again, but the new handle is larger than every earlier one, and
  // reading from it gives the file's 1.
  EXPECT_GT(g.global_int("@again@GLOBAL"), g.global_int("@last@GLOBAL"));
  EXPECT_EQ(g.global_int("@read@GLOBAL"), 1);
  // Only the failed open raises a box, and its text names the count 256.
  ASSERT_EQ(g.platform.boxes().size(), 1u);
  EXPECT_THAT(g.platform.boxes()[0].text, HasSubstr("256"));
}

TEST(ScriptGeneralTextFileTest, DamagedFilesAreReadWithoutHarm) {
  ScriptGame g;
  // A line longer than the buffer comes in pieces; the last line has no newline.
  test::write_file(g.dir / "data/long.dat", std::string(600, 'a') + "\nend");
  std::string junk = "\x81";
  // 37 is odd, so each run of 256 values of k hits every byte value once, which spreads the junk
  // over the whole byte range.
  for (int k = 0; k < 4096; ++k) junk.push_back(static_cast<char>((k * 37 + 11) % 256));
  // The explicit length of 11 keeps the embedded zero byte in the string. The junk ends with a
  // lone 0x82, a lead byte with no trail byte after it.
  junk += std::string("\0abc\r\r\n\x1a\xff,\x82", 11);
  test::write_file(g.dir / "data/junk.bin", junk);
  // The first reader reads lines until one is empty, for at most 10000 rounds. The second reader
  // reopens the file and alternates read_string and read_int until a string is empty, again for at
  // most 10000 rounds.
  g.module("start", R"(.entry main
main:
  push.s "long.dat"
  sys text_open 1
  stp.i @h@GLOBAL
  load.i @h@GLOBAL
  sys text_read_line 1
  sys str_len 1
  stp.i @first@GLOBAL
  load.i @h@GLOBAL
  sys text_read_line 1
  sys str_len 1
  stp.i @second@GLOBAL
  load.i @h@GLOBAL
  sys text_read_string 1
  stp.s @third@GLOBAL
  load.i @h@GLOBAL
  sys text_read_line 1
  stp.s @fourth@GLOBAL
  push.s "junk.bin"
  sys text_open 1
  stp.i @j@GLOBAL
  push.i 10000
  stp.i @n@GLOBAL
lines:
  load.i @j@GLOBAL
  sys text_read_line 1
  sys str_len 1
  jf fields
  load.i @lines@GLOBAL preinc
  pop
  load.i @n@GLOBAL postdec
  jt lines
fields:
  load.i @j@GLOBAL
  sys text_close 1
  pop
  push.s "junk.bin"
  sys text_open 1
  stp.i @j@GLOBAL
  push.i 10000
  stp.i @m@GLOBAL
next_field:
  load.i @j@GLOBAL
  sys text_read_string 1
  load.i @j@GLOBAL
  sys text_read_int 1
  pop
  sys str_len 1
  jf done
  load.i @fields@GLOBAL preinc
  pop
  load.i @m@GLOBAL postdec
  jt next_field
done:
  ret
)");
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.global_int("@first@GLOBAL"), 511);
  EXPECT_EQ(g.global_int("@second@GLOBAL"), 89);
  // The final line has no newline but is still read as the field "end"; after it, the file yields
  // only empty text.
  EXPECT_EQ(g.global_text("@third@GLOBAL"), "end");
  EXPECT_EQ(g.global_text("@fourth@GLOBAL"), "");
  // Both readers came to the end of the junk by themselves.
  EXPECT_GT(g.global_int("@lines@GLOBAL"), 0);
  // n and m still above 0 show that each loop left through an empty result, not by running out of
  // rounds.
  EXPECT_GT(g.global_int("@n@GLOBAL"), 0);
  EXPECT_GT(g.global_int("@m@GLOBAL"), 0);
  EXPECT_GT(g.global_int("@fields@GLOBAL"), 0);
  EXPECT_EQ(g.box_texts(), "");
}

TEST(ScriptGeneralTextFileTest, AMissingFileIsLookedForAgainAfterRetry) {
  ScriptGame g;
  test::write_file(g.dir / "data/other.dat", "0\n");
  // The file turns up while the box is open, and the folder is read again.
  test::test_host(g.engine).on_error_box = [&g](Engine&) {
    test::write_file(g.dir / "data/late.dat", "42\n");
    source_register(g.engine, "data", false);
  };
  // The open and the read happen in one script line; 42 shows that the retry opened the new file.
  expect_ints(g, {{R"(push.s "late.dat" | sys text_open 1 | sys text_read_int 1)", 42}});
  ASSERT_EQ(g.platform.boxes().size(), 1u);
  // Exactly one box, with this exact text, for the first failed attempt.
  EXPECT_EQ(g.platform.boxes()[0].text, "Ffopen : ファイル[late.dat]の読み込みで失敗しました");
}

TEST(ScriptGeneralTextFileDeathTest, AMissingFileEndsTheProgramOnCancel) {
  ScriptGame g(2);
  g.module("start", test::entry_module(R"(push.s "nowhere.txt" | sysp text_open 1)"));
  // EXPECT_EXIT runs the script in a child process, and the child must end with exit code 255
  // after the box is cancelled.
  EXPECT_EXIT(g.run(), ::testing::ExitedWithCode(255), "");
}

// ---- Environment ----

TEST(ScriptGeneralEnvironmentTest, ClientSizeComesFromTheEnvironmentFile) {
  ScriptGame plain;
  // Without an environment file, the client size is 640 by 480.
  expect_ints(plain, {{"sys client_width 0", 640}, {"sys client_height 0", 480}});
  ScriptGame set;
  // Loading CLIENT_WIDTH and CLIENT_HEIGHT lines replaces both values.
  env_load_text(set.engine, "CLIENT_WIDTH 800\nCLIENT_HEIGHT 600\n");
  expect_ints(set, {{"sys client_width 0", 800}, {"sys client_height 0", 600}});
}

}  // namespace
}  // namespace vostel
