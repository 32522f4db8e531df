// The remover program as a user or an uninstall script meets it: a game folder made up at test
// time in a made-up home, the real binary run headless, and what is left on disk, the box log and
// the exit code afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/encoding.h"
#include "platform/posix.h"
#include "remover/remover.h"
#include "remover/remover_home.h"

namespace vostel {
namespace {

using test::file_exists;
using test::read_file;
using test::RemoverHome;
using test::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

constexpr const char* kRemoveLabel = "アンインストール";
// These are the labels the box log records for the main dialog's remove and close buttons, and the
// answer headless mode gives by default.
constexpr const char* kCloseLabel = "中止";

// Builds the JSON array a log line's "buttons" field is compared with.
Json strings(std::initializer_list<const char*> items) {
  Json out = Json::array();
  for (const char* s : items) out.push_back(s);
  return out;
}

// The dialog lines of a log, as [caption, answer] pairs, and the other lines' texts.
std::vector<std::string> texts(const std::vector<Json>& log) {
  std::vector<std::string> out;
  for (const Json& line : log) {
    if (line["kind"] == "dialog") {
      out.push_back("dialog " + line["caption"].get<std::string>() + ": " +
                    line["answer"].get<std::string>());
    } else if (line["kind"] == "launch") {
      // argv is dumped as JSON, so expectations build the same text with Json::array(...).dump().
      out.push_back("launch " + line["argv"].dump());
    } else {
      // Every kind other than dialog and launch must carry a "text" field, or get() throws.
      out.push_back(line["kind"].get<std::string>() + " " + line["text"].get<std::string>());
    }
  }
  return out;
}

TEST(RemoverProgramTest, HelpAndBadCommandLines) {
  // Help exits with 0 and every usage error with 2. That includes --answer without --headless,
  // --install with --headless, and two folders. A game folder that does not exist, or --install on
  // a folder without install.env, gives 1.
  RemoverHome home;
  const auto help = home.run({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* option : {"--install", "--headless", "--answer", "--confirm", "--delete-saves",
                             "--on-error", "--box-log", "GAME_DIR"}) {
    EXPECT_THAT(help.out, HasSubstr(option));
  }
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--answer", "remove"},
      {"--headless", "--answer", "maybe"},
      {"--headless", "--confirm", "sure"},
      {"--headless", "--on-error", "sometimes"},
      {"--install", "--headless"},
      {"--headless", "a", "b"},
  };
  for (const auto& args : bad) EXPECT_EQ(home.run(args).code, 2) << args.front();
  EXPECT_EQ(home.headless({home.dir / "nowhere"}).code, 1);
  EXPECT_EQ(home.run({"--install", home.home()}).code, 1);  // no install.env there
}

TEST(RemoverProgramTest, TheReadmeButtonIsThereOnlyWhenNamed) {
  struct Case {
    const char* env;
    Json buttons;
  };
  // With no INSTREADME, or with "-", only two buttons appear. A named readme adds a middle button,
  // its "|" shown as a space. Headless without --answer presses close, so install.env survives.
  const Case cases[] = {
      {"TITLEBAR 雪\n", strings({kRemoveLabel, kCloseLabel})},
      {"TITLEBAR 雪\nINSTREADME -\n", strings({kRemoveLabel, kCloseLabel})},
      {"TITLEBAR 雪\nINSTREADME お読み|ください\n",
       strings({kRemoveLabel, "お読み ください", kCloseLabel})},
  };
  for (const Case& c : cases) {
    RemoverHome home;
    const std::string game = home.game("Game", c.env);
    EXPECT_EQ(home.headless({game}).code, 0) << c.env;
    const auto log = home.log();
    ASSERT_EQ(log.size(), 1u) << c.env;
    EXPECT_EQ(log[0]["kind"], "dialog");
    EXPECT_EQ(log[0]["caption"], "雪 アンインストール");
    EXPECT_EQ(log[0]["buttons"], c.buttons) << c.env;
    EXPECT_EQ(log[0]["answer"], kCloseLabel);
    EXPECT_EQ(log[0]["picture"], true);
    EXPECT_TRUE(file_exists(game + "/install.env"));
  }
}

TEST(RemoverProgramTest, TheReadmeIsOpenedAndTheDialogStays) {
  RemoverHome home;
  // INSTREADMEFL says "Doc.TXT" but the launched path is the file on disk, "doc.txt", so the name
  // is found without regard to case. After the readme opens, the main dialog is shown again and
  // answered with close.
  const std::string game =
      home.game("Game", "TITLEBAR 雪\nINSTREADME 説明\nINSTREADMEFL Doc.TXT\n");
  write_file(game + "/doc.txt", "read me");
  EXPECT_EQ(home.headless({"--answer", "readme", game}).code, 0);
  EXPECT_THAT(texts(home.log()),
              ElementsAre("dialog 雪 アンインストール: 説明",
                          "launch " + Json::array({"xdg-open", game + "/doc.txt"}).dump(),
                          "dialog 雪 アンインストール: 中止"));
}

TEST(RemoverProgramTest, ARemovalKeepsTheSavesUnlessAskedAndSaysSo) {
  RemoverHome home;
  // Without --delete-saves the confirmation's check is false and the [delfiles_user] pattern is
  // left alone. The remaining save triggers the user-files message. Help.GID, install.arc,
  // install.env and the picture go although no pattern names them, while notes.txt, matched by
  // nothing, stays.
  const std::string game = home.game(
      "Game", "TITLEBAR 雪\n[delfiles]\n*.mjo\ndata\\*.*\n-\n[delfiles_user]\nsavedata\\*.*\n-\n");
  for (const char* file : {"start.mjo", "data/a.png", "data/b.ogg", "savedata/vostel_0001.sav",
                           "Help.GID", "install.arc", "notes.txt"}) {
    write_file(game + "/" + file, "x");
  }
  EXPECT_EQ(home.headless({"--answer", "remove", game}).code, 0);
  const auto log = home.log();
  EXPECT_THAT(texts(log),
              ElementsAre("dialog 雪 アンインストール: アンインストール",
                          "dialog アンインストールの確認: OK",
                          "plain フォルダ[" + game + "]にはユーザファイルが残っています。",
                          "plain アンインストールを終了します"));
  EXPECT_EQ(log[1]["text"], "フォルダ[" + game + "]のファイルを削除します。\nよろしいですか？");
  EXPECT_EQ(log[1]["buttons"], strings({"OK", "ｷｬﾝｾﾙ"}));
  EXPECT_EQ(log[1]["check"], false);
  EXPECT_EQ(log[2]["caption"], "雪 アンインストール");
  for (const char* gone :
       {"start.mjo", "data", "Help.GID", "install.arc", "install.env", "insttscr.rct"}) {
    EXPECT_FALSE(file_exists(game + "/" + gone)) << gone;
  }
  EXPECT_TRUE(file_exists(game + "/savedata/vostel_0001.sav"));
  EXPECT_TRUE(file_exists(game + "/notes.txt"));
}

TEST(RemoverProgramTest, SavesGoWhenTickedAndINSTFOLTakesTheParentAlong) {
  struct Case {
    const char* instfol;
    bool parent_goes;
  };
  // The parent goes only when INSTFOL, compared without case, matches the tail of the parent's
  // path: "aker" and "games\\MAKER" count, while "Other", an empty value and "Maker\\Game" do not.
  // "Games" above it stays every time.
  const Case cases[] = {{"Maker", true}, {"games\\MAKER", true}, {"aker", true}, {"Other", false},
                        {"", false},     {"Maker\\Game", false}};
  for (const Case& c : cases) {
    RemoverHome home;
    const std::string env = std::string("TITLEBAR 雪\nINSTFOL ") + c.instfol +
                            "\n[delfiles]\n*.*\n-\n[delfiles_user]\nsavedata\\*.*\n-\n";
    const std::string game = home.game("Games/Maker/Game", env);
    write_file(game + "/savedata/vostel_0001.sav", "x");
    EXPECT_EQ(home.headless({"--answer", "remove", "--delete-saves", game}).code, 0) << c.instfol;
    EXPECT_EQ(home.log()[1]["check"], true);
    EXPECT_FALSE(file_exists(game)) << c.instfol;
    EXPECT_EQ(file_exists(home.home() + "/Games/Maker"), !c.parent_goes) << c.instfol;
    EXPECT_TRUE(file_exists(home.home() + "/Games"));
  }
}

TEST(RemoverProgramTest, AnUnclosedSectionStopsBeforeAnyDialog) {
  for (const char* on_error : {"cancel", "retry"}) {
    RemoverHome home;
    // The [delfiles] section never gets its "-". With either --on-error answer the box appears
    // once and the run ends with 255, before any dialog and before anything is deleted.
    const std::string game = home.game("Game", "TITLEBAR 雪\n[delfiles]\n*.*\n");
    write_file(game + "/start.mjo", "x");
    EXPECT_EQ(home.headless({"--answer", "remove", "--on-error", on_error, game}).code, 255);
    const auto log = home.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["kind"], "error");
    EXPECT_EQ(log[0]["buttons"], "retry_cancel");
    EXPECT_EQ(log[0]["caption"], "");
    EXPECT_EQ(log[0]["text"], "[設定.env]の[delfiles]が終了していません");
    EXPECT_TRUE(file_exists(game + "/start.mjo"));
    EXPECT_TRUE(file_exists(game + "/install.env"));
  }
}

TEST(RemoverProgramTest, AMissingInstallEnvStops) {
  RemoverHome home;
  test::make_dir(home.home() + "/Game");
  // The folder exists but holds no install.env, so the run stops with 255 after one error box.
  EXPECT_EQ(home.headless({"--answer", "remove", home.home() + "/Game"}).code, 255);
  EXPECT_THAT(texts(home.log()),
              ElementsAre("error 起動に必要なファイルが不足しています。\nインストールの異常終了、"
                          "起動するフォルダ異常、等を確認してください。"));
}

TEST(RemoverProgramTest, AMissingPictureAsksABrokenOneIsLeftOut) {
  {
    RemoverHome home;
    const std::string game = home.game("Game", "TITLEBAR 雪\n");
    ::unlink((game + "/insttscr.rct").c_str());
    // "retry:2" answers retry twice, so the box for the missing picture appears three times before
    // the run gives up with 255.
    EXPECT_EQ(home.headless({"--on-error", "retry:2", game}).code, 255);
    const auto log = home.log();
    ASSERT_EQ(log.size(), 3u);
    for (const Json& line : log) {
      EXPECT_EQ(line["text"], "ファイル[insttscr.rct]の読み込みで失敗しました");
      EXPECT_EQ(line["caption"], "雪 アンインストール");
      EXPECT_EQ(line["buttons"], "retry_cancel");
    }
  }
  // The header carries the signature but a different tag, with all three size fields zero.
  const std::string difference = std::string("\x96\xB6\x93\x4ATC01", 8) + std::string(12, '\0');
  for (const std::string& broken :
       {std::string("not a picture"), difference, test::rct_filled(2, 2, 1, 2, 3).substr(0, 24)}) {
    RemoverHome home;
    const std::string game = home.game("Game", "TITLEBAR 雪\n");
    write_file(game + "/INSTTSCR.RCT", broken);
    ::unlink((game + "/insttscr.rct").c_str());
    EXPECT_EQ(home.headless({game}).code, 0);
    const auto log = home.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["picture"], false);
  }
}

TEST(RemoverProgramTest, ACancelledConfirmationRemovesNothing) {
  RemoverHome home;
  const std::string game = home.game("Game", "TITLEBAR 雪\n[delfiles]\n*.*\n-\n");
  write_file(game + "/start.mjo", "x");
  EXPECT_EQ(home.headless({"--answer", "remove", "--confirm", "cancel", game}).code, 0);
  EXPECT_THAT(texts(home.log()), ElementsAre("dialog 雪 アンインストール: アンインストール",
                                             "dialog アンインストールの確認: ｷｬﾝｾﾙ",
                                             "error アンインストールを中止しました",
                                             "dialog 雪 アンインストール: 中止"));
  EXPECT_TRUE(file_exists(game + "/start.mjo"));
  EXPECT_TRUE(file_exists(game + "/install.env"));
}

TEST(RemoverProgramTest, ASecondCopyIsRefusedAndAFailedLockReported) {
  RemoverHome home;
  const std::string game = home.game("Game", "TITLEBAR 雪\n");
  {
    PosixServices running;
    // This process takes the lock named after the dialog title first. The program then shows one
    // error box and exits with 0, leaving the game untouched.
    ASSERT_EQ(
        running.instance_lock_checked(remover_lock_name(sjis("雪 アンインストール")), nullptr),
        PosixServices::Lock::kHeld);
    EXPECT_EQ(home.headless({"--answer", "remove", game}).code, 0);
    const auto log = home.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["kind"], "error");
    EXPECT_EQ(log[0]["caption"], "雪");
    EXPECT_EQ(log[0]["text"], "[ 雪 アンインストール ] は既に起動中です");
  }
  // Deleting the box log lets log() see only the second run's lines.
  std::filesystem::remove(home.box_log());
  // With no runtime folder the lock cannot be made. The run fails with 255, and its message names
  // the folder.
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", home.dir / "no/such/folder");
  const auto run = home.headless({"--answer", "remove", game});
  EXPECT_EQ(run.code, 255);
  const auto log = home.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["kind"], "error");
  EXPECT_THAT(log[0]["text"].get<std::string>(), HasSubstr(home.dir / "no/such/folder"));
  EXPECT_TRUE(file_exists(game + "/install.env"));
}

TEST(RemoverProgramTest, HostilePatternsAndLinksDeleteOnlyInsideTheGameFolder) {
  RemoverHome home;
  const std::string outside = home.dir / "outside";
  write_file(outside + "/victim", "keep");
  write_file(outside + "/folder/inner.txt", "keep");
  write_file(home.dir / "x", "keep");
  // Each refused pattern and unusable install.env value is reported on standard error in quotes,
  // and the run still succeeds. "a\\b\\*.*" is refused, so a/b/deep.txt survives even though "*.*"
  // clears the top level.
  const std::string env =
      "TITLEBAR 雪/悪\nREG_GLOBAL ..\nREG_LOCAL x\nINI_FILE a.ini\nINI_SECTION a\\b\n"
      "[delfiles]\n..\\victim\n" +
      outside + "/victim\nC:\\x\na\\b\\*.*\nlinkdir\\*.*\nlinkdir\\inner.txt\n" + "*.*\n-\n";
  const std::string game = home.game("Game", env);
  write_file(home.home() + "/victim", "keep");
  write_file(game + "/a/b/deep.txt", "keep");
  write_file(game + "/plain.txt", "x");
  // If "linkdir\\*.*" followed this link, it would reach files outside the game folder.
  ASSERT_EQ(::symlink((outside + "/folder").c_str(), (game + "/linkdir").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/victim").c_str(), (game + "/linkfile").c_str()), 0);
  const auto run = home.headless({"--answer", "remove", game});
  EXPECT_EQ(run.code, 0);
  for (const std::string& pattern : {std::string("..\\victim"), outside + "/victim",
                                     std::string("C:\\x"), std::string("a\\b\\*.*")}) {
    EXPECT_THAT(run.err, HasSubstr("\"" + pattern + "\"")) << pattern;
  }
  EXPECT_THAT(run.err, HasSubstr("TITLEBAR \"雪/悪\""));
  EXPECT_THAT(run.err, HasSubstr("REG_GLOBAL \"..\""));
  EXPECT_THAT(run.err, HasSubstr("INI_SECTION \"a\\b\""));
  // The links themselves matched "*.*" and are gone; what they pointed to is untouched.
  struct stat st {};
  EXPECT_NE(::lstat((game + "/linkdir").c_str(), &st), 0);
  EXPECT_NE(::lstat((game + "/linkfile").c_str(), &st), 0);
  EXPECT_EQ(read_file(outside + "/victim"), "keep");
  EXPECT_EQ(read_file(outside + "/folder/inner.txt"), "keep");
  EXPECT_EQ(read_file(home.home() + "/victim"), "keep");
  EXPECT_EQ(read_file(home.dir / "x"), "keep");
  EXPECT_EQ(read_file(game + "/a/b/deep.txt"), "keep");
  EXPECT_FALSE(file_exists(game + "/plain.txt"));
}

TEST(RemoverProgramTest, InstallThenRemoveWithSavesLeavesNothing) {
  RemoverHome home;
  // --install makes menu entries under INST_GROUP and the title, a desktop entry in the folder
  // user-dirs.dirs names, and the settings folder under REG_GLOBAL and REG_LOCAL.
  const std::string env =
      "TITLEBAR 雪の日\nINST_GROUP Maker\nINSTREADMEFL readme.txt\nREG_GLOBAL MakerSoft\n"
      "REG_LOCAL Snow\nINI_FILE maker.ini\nINI_SECTION Snow\n"
      "[delfiles]\n*.*\ndata\\*.*\nscenario\\*.*\n-\n[delfiles_user]\nsavedata\\*.*\n-\n";
  const std::string game = home.game("Games/Snow", env);
  for (const char* file : {"readme.txt", "data/bg.png", "scenario/start.mjo", "vostel.env"}) {
    write_file(game + "/" + file, "x");
  }
  const auto install = home.run({"--install", game});
  ASSERT_EQ(install.code, 0) << install.err;
  const std::string menu = home.applications() + "/Maker/雪の日";
  for (const std::string& shortcut :
       {menu + "/雪の日.desktop", menu + "/雪の日 お読みください.desktop",
        menu + "/雪の日 アンインストール.desktop", home.desktop() + "/雪の日.desktop"}) {
    EXPECT_THAT(install.out, HasSubstr(shortcut));
    EXPECT_THAT(read_file(shortcut), HasSubstr("[Desktop Entry]\nType=Application\n"));
  }
  const std::string entry = read_file(menu + "/雪の日.desktop");
  EXPECT_THAT(entry, HasSubstr("Name=雪の日\n"));
  // The launcher's Exec line ends with the quoted game folder.
  EXPECT_THAT(entry, HasSubstr("\" \"" + game + "\"\n"));
  EXPECT_THAT(entry, HasSubstr("Path=" + game + "\n"));
  EXPECT_THAT(read_file(menu + "/雪の日 アンインストール.desktop"),
              HasSubstr("Exec=\"" + std::string(REMOVER_BINARY) + "\" \"" + game + "\"\n"));
  const std::string settings = home.settings() + "/MakerSoft/Snow";
  ASSERT_TRUE(std::filesystem::is_directory(settings));

  // What a run of the game and the user add meanwhile.
  write_file(settings + "/values", "MusicVolume=650\n");
  write_file(settings + "/Sub/values", "x=1\n");
  write_file(home.settings() + "/Other/Game/values", "keep\n");
  write_file(game + "/savedata/vostel_0001.sav", "x");
  // The file is named Maker.ini but INI_FILE says maker.ini. Its only section goes and the emptied
  // file stays.
  write_file(home.ini_folder() + "/Maker.ini", "[Snow]\nPath=x\n");

  EXPECT_EQ(home.headless({"--answer", "remove", "--delete-saves", game}).code, 0);
  // With the saves deleted nothing is left behind, so the user-files message never appears.
  EXPECT_THAT(texts(home.log()), Not(testing::Contains(HasSubstr("ユーザファイル"))));
  EXPECT_FALSE(file_exists(game));
  EXPECT_TRUE(file_exists(home.home() + "/Games"));
  EXPECT_FALSE(file_exists(home.applications() + "/Maker"));
  EXPECT_FALSE(file_exists(home.desktop() + "/雪の日.desktop"));
  EXPECT_FALSE(file_exists(home.settings() + "/MakerSoft"));
  EXPECT_EQ(read_file(home.settings() + "/Other/Game/values"), "keep\n");
  EXPECT_EQ(read_file(home.ini_folder() + "/Maker.ini"), "");
}

TEST(RemoverProgramTest, AnIniFileWithThreeSectionsLosesExactlyOne) {
  RemoverHome home;
  const std::string game = home.game("Game", "TITLEBAR 雪\nINI_FILE games.ini\nINI_SECTION 雪\n");
  const std::string ini = home.ini_folder() + "/games.ini";
  // The removed section takes its "; note" line with it. The neighbours keep their CRLF endings
  // byte for byte, and the file keeps its 0640 mode after the rewrite.
  write_file(ini, utf8_to_cp932_lossy("[花]\r\nA=1\r\n[雪]\r\nB=2\r\n; note\r\n[月]\r\nC=3\r\n"));
  ::chmod(ini.c_str(), 0640);
  EXPECT_EQ(home.headless({"--answer", "remove", game}).code, 0);
  EXPECT_EQ(read_file(ini), utf8_to_cp932_lossy("[花]\r\nA=1\r\n[月]\r\nC=3\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(RemoverProgramTest, TheProgramInTheGameFolderRemovesItself) {
  RemoverHome home;
  const std::string game = home.game("Game", "TITLEBAR 雪\n[delfiles]\n*.mjo\n-\n");
  write_file(game + "/start.mjo", "x");
  std::filesystem::copy_file(REMOVER_BINARY, game + "/remover");
  // No game folder is passed, so the copy works on the folder it sits in, and that folder, the
  // binary included, is gone once the run returns.
  const auto run = test::run_capturing(
      game + "/remover", {"--headless", "--answer", "remove", "--box-log", home.box_log()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_THAT(texts(home.log()), Not(testing::Contains(HasSubstr("ユーザファイル"))));
  EXPECT_FALSE(file_exists(game));
}

}  // namespace
}  // namespace vostel
