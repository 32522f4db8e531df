#include "common/sjis.h"

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "support/test_engine.h"

namespace vostel {
namespace {

using test::bytes;

// 表 is 0x95 0x5C: its second byte is a backslash. ア is 0x83 0x41: its second byte is 'A'.
const std::string kOmote = bytes({0x95, 0x5C});
const std::string kA = bytes({0x83, 0x41});

TEST(SjisTest, LeadBytesAreTheTwoRanges) {
  for (int b = 0; b < 256; ++b) {
    const bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(sjis_is_lead(static_cast<uint8_t>(b)), expected) << b;
  }
}

TEST(SjisTest, WalksByCharacter) {
  EXPECT_EQ(sjis_char_count(kOmote + "a" + kA), 3u);
  // A lead byte at the very end stands alone.
  EXPECT_EQ(sjis_char_count("ab" + bytes({0x95})), 3u);
  // Half-width katakana are single bytes.
  EXPECT_EQ(sjis_char_count(bytes({0xB1, 0xB2})), 2u);
}

TEST(SjisTest, CaseFoldingChangesOnlySingleByteLetters) {
  EXPECT_EQ(sjis_to_lower("BG01.PNG" + kA), "bg01.png" + kA);
  EXPECT_EQ(sjis_to_upper("start.mjo" + bytes({0x83, 0x61})), "START.MJO" + bytes({0x83, 0x61}));
}

TEST(SjisTest, ComparesWithoutCaseButDoubleBytesByValue) {
  EXPECT_TRUE(sjis_equal_nocase("ABC", "abc"));
  EXPECT_TRUE(sjis_equal_nocase(kA + "X", kA + "x"));
  // ア (0x83 0x41) and 0x83 0x61 differ only in a second byte that looks like a letter.
  EXPECT_FALSE(sjis_equal_nocase(kA, bytes({0x83, 0x61})));
  EXPECT_GT(sjis_compare_nocase("b", "A"), 0);
  EXPECT_LT(sjis_compare_nocase("ab", "abc"), 0);
  EXPECT_GT(sjis_compare_nocase(kA, "z"), 0);
}

TEST(SjisTest, PathHelpersNeverCutInsideACharacter) {
  const std::string path = "data\\" + kOmote + "\\" + kOmote + ".png";
  EXPECT_EQ(sjis_file_part(path), kOmote + ".png");
  EXPECT_EQ(sjis_find_last(kOmote, '\\'), std::string::npos);
  const auto parts = sjis_split_path(path);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1], kOmote);
  EXPECT_EQ(sjis_extension("a.b.ogg"), ".ogg");
  EXPECT_EQ(sjis_extension("noext"), "");
}

TEST(EncodingTest, ConvertsBothWaysAndReportsWhatCannotBe) {
  EXPECT_EQ(utf8_to_cp932("表ア"), kOmote + kA);
  EXPECT_EQ(cp932_to_utf8(kOmote + kA), "表ア");
  EXPECT_EQ(sjis("フォルダ情報の読み込み中…").size(), 26u);
  EXPECT_FALSE(cp932_to_utf8(bytes({0x81})).has_value());       // lead byte without its second
  EXPECT_FALSE(utf8_to_cp932("\xF0\x9F\x98\x80").has_value());  // no emoji in CP932
  EXPECT_EQ(cp932_to_utf8_lossy("a" + bytes({0x81})), "a?");
  EXPECT_EQ(utf8_to_cp932_lossy("a\xF0\x9F\x98\x80"
                                "b"),
            "a?b");
  EXPECT_TRUE(is_valid_utf8("表"));
  EXPECT_FALSE(is_valid_utf8(kOmote));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));  // overlong
}

}  // namespace
}  // namespace vostel
