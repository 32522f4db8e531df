// What the removal program reads and decides before it touches anything: install.env as a
// key-value file and as a list file, the delete patterns, the INI rewrite, the Windows batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "remover/delete_pattern.h"
#include "remover/ini_section.h"
#include "remover/install_env.h"
#include "remover/install_lists.h"
#include "remover/suicide_batch.h"

namespace vostel {
namespace {

using Strings = std::vector<std::string>;

// Reading empty text leaves every key unset, so each accessor falls back to its default: fixed
// Shift-JIS titles, readme.txt as the file to open with no readme button, and no registry or INI
// names at all.
TEST(RemoverEnvTest, KeysAndTheirDefaults) {
  const InstallEnv none = read_install_env("");
  EXPECT_EQ(cp932_to_utf8_lossy(install_title(none)), "ＶＯＳＴＥＬ アプリケーション");
  EXPECT_EQ(cp932_to_utf8_lossy(install_dialog_title(none)),
            "ＶＯＳＴＥＬ アプリケーション アンインストール");
  EXPECT_FALSE(readme_button_caption(none));
  EXPECT_EQ(readme_open_name(none), "readme.txt");
  EXPECT_EQ(readme_shortcut_target(none), "");
  EXPECT_EQ(cp932_to_utf8_lossy(readme_shortcut_label(none)), "お読みください");
  EXPECT_FALSE(reg_global(none));
  EXPECT_FALSE(reg_local(none));
  EXPECT_FALSE(ini_file(none));

  // One input covers several reading rules: "|" in a value becomes a space, a key given twice
  // keeps its later value, a line opened by "//" is skipped, and nothing after the [EOF] line is
  // read, which is why INI_SECTION stays unset.
  const InstallEnv set = read_install_env(utf8_to_cp932_lossy(
      "TITLEBAR 雪の|日\r\nINSTREADME -\r\nHELP_FILE help.txt\r\nREG_GLOBAL Maker\r\n"
      "REG_GLOBAL Later\r\n//INI_FILE a.ini\r\n[EOF]\r\nINI_SECTION never\r\n"));
  EXPECT_EQ(cp932_to_utf8_lossy(install_title(set)), "雪の 日");
  EXPECT_FALSE(readme_button_caption(set));  // "-" is no button
  // HELP_FILE supplies the readme shortcut's target, while readme_open_name keeps its own default.
  EXPECT_EQ(readme_shortcut_target(set), "help.txt");
  EXPECT_EQ(*reg_global(set), "Later");
  EXPECT_FALSE(ini_file(set));
  EXPECT_FALSE(ini_section(set));
  // A value longer than the program's 128-byte buffer is cut, never in a character's middle.
  const InstallEnv longer = read_install_env("TITLEBAR " + std::string(126, 'a') + "\x82\xA0");
  EXPECT_EQ(longer.titlebar, std::string(126, 'a'));
}

TEST(RemoverEnvTest, ValuesUsedAsPathPartsMustBeOneSafeComponent) {
  for (const std::string& ok : Strings{"Game", "a b", "-", "\x83\x5C\x83\x74\x83\x67"}) {
    EXPECT_TRUE(is_safe_component(ok)) << ok;  // ソフト: 0x5C only as a second byte
  }
  // Empty and dot names, either separator, an embedded zero byte, and a "/" after a lead byte are
  // all refused. Unlike 0x5C, a slash never counts as a second byte.
  for (const std::string& bad :
       Strings{"", ".", "..", "a/b", "a\\b", "/", std::string("a\0b", 3), "\x83/"}) {
    EXPECT_FALSE(is_safe_component(bad)) << bad;
  }
}

TEST(RemoverListTest, SectionsCollectTheirLines) {
  // Lines outside a section are ignored. Inside one, "//" and ";" comments and blank lines are
  // skipped, trailing spaces and tabs are cut, and "-" closes the section.
  const InstallLists l = read_install_lists(
      "TITLEBAR x\r\n"
      "outside\r\n"
      "[delfiles]\r\n"
      "// a comment\r\n"
      "; another\r\n"
      "\r\n"
      "*.mjo   \t\r\n"
      "data\\*.*\r\n"
      "-\r\n"
      "[delfiles_user]\r\nsavedata\\*.*\r\n-\r\n"
      "[reg]\r\nkey\r\n-\r\n"
      "[ini]\r\nfirst\r\n-\r\n[ini]\r\nsecond\r\n-\r\n"
      "EOF\r\n"
      "[delfiles]\r\n");
  EXPECT_EQ(l.delfiles, (Strings{"*.mjo", "data\\*.*"}));
  EXPECT_EQ(l.delfiles_user, (Strings{"savedata\\*.*"}));
  EXPECT_EQ(l.reg, (Strings{"key"}));
  EXPECT_EQ(l.ini, (Strings{"second"}));  // reopened: the first list is dropped
  EXPECT_EQ(l.unclosed, "");              // the open section after EOF is never read
}

TEST(RemoverListTest, ASectionLeftOpenIsNamed) {
  // `unclosed` names the section still open when the input ends. Opening a new section over an
  // open one moves the name to the new one. Bare "\n" endings are read like "\r\n".
  EXPECT_EQ(read_install_lists("[delfiles]\na.txt\n").unclosed, "delfiles");
  EXPECT_EQ(read_install_lists("[delfiles]\na\n[delfiles_user]\nb\n").unclosed, "delfiles_user");
  EXPECT_EQ(read_install_lists("[reg]\n").unclosed, "reg");
}

TEST(RemoverListTest, LongLinesArriveInPiecesAndZeroBytesEndALine) {
  const std::string long_line(600, 'x');
  // The 600 bytes come back as pieces of 511 and 89, so 511 is the most one piece holds. A zero
  // byte ends the line early, and the "b" after it is discarded rather than read as a new line.
  const InstallLists l =
      read_install_lists("[delfiles]\n" + long_line + "\n" + std::string("a\0b", 3) + "\n-\n");
  EXPECT_EQ(l.delfiles, (Strings{std::string(511, 'x'), std::string(89, 'x'), "a"}));
}

TEST(RemoverPatternTest, PatternsStayInsideTheGameFolder) {
  struct Case {
    std::string pattern;
    bool accepted;
    std::string folder;
    std::string name;
  };
  // An accepted pattern splits into at most one folder component and a name, either of which may
  // be empty. Parent or current references, absolute, rooted or drive paths, colons, two folder
  // levels, empty components and wildcards in the folder are refused. Every refusal must also fill
  // `why`.
  const std::vector<Case> cases = {
      {"*.mjo", true, "", "*.mjo"},
      {"savedata\\*.*", true, "savedata", "*.*"},
      {"savedata/", true, "savedata", ""},
      {"\x83\x5C\x83\x74\x83\x67\\a.txt", true, "\x83\x5C\x83\x74\x83\x67", "a.txt"},
      {"..\\victim", false, "", ""},
      {"..", false, "", ""},
      {".\\a", false, "", ""},
      {"/tmp/x", false, "", ""},
      {"\\x", false, "", ""},
      {"C:\\x", false, "", ""},
      {"a:stream", false, "", ""},
      {"a\\b\\*.*", false, "", ""},
      {"a\\\\b", false, "", ""},
      {"*\\a", false, "", ""},
      {"da?a\\a", false, "", ""},
      {"\x83/x", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto parsed = parse_delete_pattern(c.pattern, &why);
    ASSERT_EQ(parsed.has_value(), c.accepted) << c.pattern;
    if (!parsed) {
      EXPECT_FALSE(why.empty()) << c.pattern;
      continue;
    }
    EXPECT_EQ(parsed->folder, c.folder) << c.pattern;
    EXPECT_EQ(parsed->name, c.name) << c.pattern;
  }
}

TEST(RemoverPatternTest, WildcardsMatchAsWindowsNamesDo) {
  struct Case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  // ASCII letters match without regard to case, "*.*" also matches a name with no dot, "*" may
  // span dots, and "?" takes a whole double-byte character, never half of one.
  const std::vector<Case> cases = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"*.gid", "HELP.GID", true},
      {"*.gid", "help.gidx", false},
      {"a?c.txt", "abc.txt", true},
      {"a?c.txt", "ac.txt", false},
      {"?.txt", "\x82\xA0.txt", true},  // one double-byte character
      {"??.txt", "\x82\xA0.txt", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b", "xxaxxbxxc", false},
      {"save*.sav", "Save001.SAV", true},
      {"\x82\x60*", "\x82\x81", false},  // full-width letters are not folded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(RemoverIniTest, OneSectionGoesAndEveryOtherByteStays) {
  // The section runs from its header line up to the next header. The blank line above "[ game ]"
  // belongs to [First] and stays. The header matches despite inner spaces, different case and a
  // trailing comment. An absent section yields nullopt, not the unchanged text.
  const std::string text =
      "; top comment\r\n[First]\r\na=1\r\n\r\n[ game ] ; its own\r\nkey=value\r\n"
      "other=2\r\n[Third]\r\nb=3";
  const auto kept = ini_without_section(text, "GAME");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "; top comment\r\n[First]\r\na=1\r\n\r\n[Third]\r\nb=3");
  EXPECT_FALSE(ini_without_section(text, "missing"));
  // A file written in UTF-8 loses its section by its UTF-8 name; the mark in front stays.
  const auto utf8 = ini_without_section("\xEF\xBB\xBF[ゲーム]\nx=1\n[他]\ny=2\n", sjis("ゲーム"));
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, "\xEF\xBB\xBF[他]\ny=2\n");
}

TEST(RemoverBatchTest, TheWindowsBatchWaitsForTheProgramAndDeletesItself) {
  // The batch retries `del` until the program file is gone, then removes the folder and, when
  // given, its parent. Last it deletes itself and a ".pif" beside it, made by replacing the
  // batch's extension.
  EXPECT_EQ(suicide_batch_text("C:\\Games\\Maker\\Game\\remover.exe", "C:\\Games\\Maker\\Game",
                               std::string_view("C:\\Games\\Maker"), "C:\\Temp\\VostelSuicide.bat"),
            ":retry\r\n"
            "del \"C:\\Games\\Maker\\Game\\remover.exe\"\r\n"
            "if exist \"C:\\Games\\Maker\\Game\\remover.exe\" goto retry\r\n"
            "rd \"C:\\Games\\Maker\\Game\"\r\n"
            "rd \"C:\\Games\\Maker\"\r\n"
            "del \"C:\\Temp\\VostelSuicide.bat\"\r\n"
            "del \"C:\\Temp\\VostelSuicide.pif\"\r\n");
  // With no parent no second rd is written. A name without an extension gets ".pif" appended,
  // because the dot in "t.x" belongs to the folder, not the file name.
  EXPECT_EQ(suicide_batch_text("D:\\g\\r.exe", "D:\\g", std::nullopt, "D:\\t.x\\batch"),
            ":retry\r\ndel \"D:\\g\\r.exe\"\r\nif exist \"D:\\g\\r.exe\" goto retry\r\n"
            "rd \"D:\\g\"\r\ndel \"D:\\t.x\\batch\"\r\ndel \"D:\\t.x\\batch.pif\"\r\n");
}

}  // namespace
}  // namespace vostel
