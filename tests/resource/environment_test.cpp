/*
 * Tests reading the environment file. value_after loads text into a fresh engine and looks up one
 * key. The table cases fix the line rules: keys at the line start, case-sensitive, the last value
 * winning, [EOF] ending the read, limits on line length and line count, and "|" turned into a
 * blank. Further tests cover defaults and conversions of the table keys, finding the file through
 * the data sources, and decimal parsing.
 */
#include "resource/environment.h"

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "common/keyvalue.h"
#include "resource/sources.h"
#include "support/test_engine.h"

namespace vostel {
namespace {

using test::TempDir;
using test::TestEngine;

// The value of a key after reading `text` as an environment file, or "<absent>".
std::string value_after(const std::string& text, std::string_view key) {
  // Each call gets its own folder and engine, so no value carries over from an earlier case.
  TempDir dir;
  TestEngine t(dir.path());
  env_load_text(t.engine, text);
  const std::string* v = env_find(t.engine, key);
  return v ? *v : "<absent>";
}

TEST(EnvironmentTest, LinesAreReadAsTheEngineAlwaysHas) {
  // "PAD " plus 507 x's fills the 511 bytes kept. The other 93 x's are read as a line with no
  // known key.
  const std::string long_line = "PAD " + std::string(600, 'x') + "\n";
  // 400 comment lines put LATE past the point where reading stops, so LATE is expected absent.
  const std::string many_lines = [] {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "// comment\n";
    return s + "LATE 1\n";
  }();
  struct Case {
    std::string text;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"TITLEBAR My|Game\n", "TITLEBAR", "My Game"},
      {"  TITLEBAR x\n", "TITLEBAR", "<absent>"},
      {"//TITLEBAR x\n", "TITLEBAR", "<absent>"},
      {"\tTITLEBAR x\n", "TITLEBAR", "<absent>"},
      {"CLIENT_WIDTH 800 600\n", "CLIENT_WIDTH", "800"},
      {"MUSICVOL 100\nMUSICVOL 200\n", "MUSICVOL", "200"},
      {"A 1\n[EOF]\nB 2\n", "B", "<absent>"},
      {"A 1\n[EOF]\nB 2\n", "A", "1"},
      {"titlebar x\n", "TITLEBAR", "<absent>"},
      {"KEY\n", "KEY", "<absent>"},
      // The value must start within the 100 bytes after the key's end.
      {"KEY" + std::string(101, ' ') + "far\n", "KEY", "<absent>"},
      {"KEY" + std::string(100, ' ') + "near\n", "KEY", "near"},
      {"WIN\r\nNEXT v\r\n", "NEXT", "v"},
      {"CRLF value\r\n", "CRLF", "value"},
      {many_lines, "LATE", "<absent>"},
      // A line over 511 bytes is cut; its rest is read as a line of its own.
      {long_line, "PAD", std::string(507, 'x')},
      // "|" becomes a blank, but not the second byte of ポ (0x83 0x7C).
      {"NAME " + utf8_to_cp932("ポ|ポ").value() + "\n", "NAME", utf8_to_cp932("ポ ポ").value()},
  };
  for (const Case& c : cases) {
    // Only the first 40 bytes go into the message, since some texts are over 600 bytes long.
    EXPECT_EQ(value_after(c.text, c.key), c.expected) << c.text.substr(0, 40);
  }
}

TEST(EnvironmentTest, KeysOfTheTableHaveTheirDefaultsAndConversions) {
  TempDir dir;
  TestEngine t(dir.path());
  // Two blanks before 800 are still skipped. "abc" converts to 0 and "-3x" to -3, with conversion
  // stopping at the first non-digit.
  env_load_text(t.engine, "CLIENT_WIDTH  800\nMAX_FPS abc\nSPACEINDENT -3x\nCAPTURE_NAME Shot_\n");
  EXPECT_EQ(env_int(t.engine, EnvKey::kClientWidth), 800);
  // Keys the text leaves out fall back to the table defaults, here 480 and 650.
  EXPECT_EQ(env_int(t.engine, EnvKey::kClientHeight), 480);
  EXPECT_EQ(env_int(t.engine, EnvKey::kMaxFps), 0);  // not a number
  EXPECT_EQ(env_int(t.engine, EnvKey::kSpaceIndent), -3);
  EXPECT_EQ(env_int(t.engine, EnvKey::kMusicVol), 650);
  EXPECT_EQ(env_string(t.engine, EnvKey::kCaptureName), "Shot_");
  // The default title is held in CP932, so it is converted before comparing.
  EXPECT_EQ(cp932_to_utf8_lossy(env_string(t.engine, EnvKey::kTitlebar)),
            "ＶＯＳＴＥＬ　スクリプトエンジン");
  EXPECT_EQ(env_string(t.engine, EnvKey::kRegGlobal), "VOSTEL_SYSTEM");
  // A size of 4 keeps only 3 bytes of "Shot_".
  EXPECT_EQ(env_get_string(t.engine, "CAPTURE_NAME", 4, "x"), "Sho");
  // An unknown key gives back the default the caller passes.
  EXPECT_EQ(env_get_int(t.engine, "NOPE", 7), 7);
}

TEST(EnvironmentTest, TheFileIsFoundLikeEveryDataFile) {
  TempDir dir;
  // The file is written into the data folder. It is found only once sources_register_startup has
  // indexed that folder.
  test::write_file(dir / "data/VOSTEL.BMP", "TITLEBAR From|data\nCLIENT_HEIGHT 720\n");
  TestEngine t(dir.path());
  sources_register_startup(t.engine);
  ASSERT_TRUE(source_exists(t.engine, kEnvironmentFileName));
  EXPECT_EQ(env_load(t.engine, kEnvironmentFileName), 0);
  EXPECT_EQ(env_string(t.engine, EnvKey::kTitlebar), "From data");
  EXPECT_EQ(env_int(t.engine, EnvKey::kClientHeight), 720);
}

// The cases cover leading white space, a sign followed directly by digits, stopping at the first
// non-digit, and clamping to the int32 range instead of wrapping.
TEST(KeyValueTest, DecimalValuesReadLikeTheCRuntime) {
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+3x", 3},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"\t\n12", 12},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decimal_value(text), expected) << text;
}

}  // namespace
}  // namespace vostel
