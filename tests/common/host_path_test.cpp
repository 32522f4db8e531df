#include "common/host_path.h"

#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace vostel {
namespace {

using test::bytes;
using test::TempDir;
using test::write_file;

TEST(HostPathTest, FindsEachComponentWithoutRegardToCase) {
  TempDir dir;
  write_file(dir / "SaveData/Vostel_0001.sav", "x");
  write_file(dir / "data/bg/Title.PNG", "x");
  struct Case {
    const char* asked;
    const char* found;  // relative to the root, or nullptr
  };
  const Case cases[] = {
      {"savedata\\vostel_0001.sav", "SaveData/Vostel_0001.sav"},
      {"SAVEDATA/VOSTEL_0001.SAV", "SaveData/Vostel_0001.sav"},
      {"data\\bg\\title.png", "data/bg/Title.PNG"},
      {".\\data\\bg\\title.png", "data/bg/Title.PNG"},
      {"data\\bg\\missing.png", nullptr},
      {"data\\..\\data\\bg\\title.png", nullptr},  // never leaves or climbs the root
      {"..\\x", nullptr},
      {"\\etc\\passwd", nullptr},
      {"C:\\data\\bg\\title.png", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = host_find(dir.path(), c.asked);
    if (c.found) {
      ASSERT_TRUE(found.has_value()) << c.asked;
      EXPECT_EQ(*found, dir / c.found) << c.asked;
    } else {
      EXPECT_FALSE(found.has_value()) << c.asked;
    }
  }
}

TEST(HostPathTest, ExactNameComesFirstAndListingIsSorted) {
  TempDir dir;
  write_file(dir / "a.png", "lower");
  write_file(dir / "A.png", "upper");
  write_file(dir / "b.PNG", "x");
  write_file(dir / "B.png", "y");
  EXPECT_EQ(*host_find(dir.path(), "a.png"), dir / "a.png");
  EXPECT_EQ(*host_find(dir.path(), "A.png"), dir / "A.png");
  // No exact match: the first in byte order wins, every time.
  EXPECT_EQ(*host_find(dir.path(), "b.png"), dir / "B.png");
}

TEST(HostPathTest, FindsUtf8AndRawShiftJisNames) {
  TempDir dir;
  write_file(dir / "表.png", "utf8");                                  // the usual on-disk form
  write_file(dir.path() + "/" + bytes({0x83, 0x41}) + ".PNG", "raw");  // ア copied raw
  const std::string omote = bytes({0x95, 0x5C});
  const std::string a = bytes({0x83, 0x41});
  EXPECT_EQ(*host_find(dir.path(), omote + ".PNG"), dir / "表.png");
  EXPECT_EQ(*host_find(dir.path(), a + ".png"), dir.path() + "/" + a + ".PNG");
  // ア and 0x83 0x61 differ in a second byte that looks like a letter: not the same file.
  EXPECT_FALSE(host_find(dir.path(), bytes({0x83, 0x61}) + ".png").has_value());
  EXPECT_EQ(host_name_to_cp932("表.png"), omote + ".png");
  EXPECT_EQ(host_name_to_cp932(a + ".PNG"), a + ".PNG");
}

TEST(HostPathTest, WritePathsReuseExistingFoldersAndStayInside) {
  TempDir dir;
  test::make_dir(dir / "SaveData");
  EXPECT_EQ(*host_path_for_write(dir.path(), "savedata\\vostel_0001.sav"),
            dir / "SaveData/vostel_0001.sav");
  EXPECT_EQ(*host_path_for_write(dir.path(), "new\\" + bytes({0x95, 0x5C}) + ".sav"),
            dir / "new/表.sav");
  EXPECT_FALSE(host_path_for_write(dir.path(), "..\\outside.sav").has_value());
  // A '/' hidden behind a lead byte is no separator to the game but would be one to the host;
  // likewise a NUL would cut the host name short ("..\0x" becomes "..").
  for (const std::string& hidden : {bytes({0xF7, 0x0E, 'O', 0xF9, '/', '.', '.'}),
                                    std::string("..\0x", 4), std::string("a\0/../..", 8)}) {
    EXPECT_FALSE(host_path_for_write(dir.path(), hidden).has_value());
    EXPECT_FALSE(host_find(dir.path(), hidden).has_value());
  }
  EXPECT_TRUE(host_make_folders(dir / "x/y/z"));
  EXPECT_TRUE(host_is_dir(dir / "x/y/z"));
}

TEST(HostPathTest, FileTimesAreWindowsFileTimes) {
  TempDir dir;
  write_file(dir / "f", "x");
  test::set_mtime(dir / "f", 0, 500);  // 1970-01-01 plus 500 ns
  EXPECT_EQ(host_file_time(dir / "f"), 116444736000000000ull + 5);
  EXPECT_EQ(host_file_time(dir / "missing"), 0u);
  EXPECT_TRUE(host_same_device(dir.path(), dir / "f"));
}

}  // namespace
}  // namespace vostel
