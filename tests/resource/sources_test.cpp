/*
 * Tests for the data sources the engine reads from. Named sources are registered in a fixed order,
 * and each is backed by an archive or a folder of that name. A lookup walks the list, so an
 * earlier source hides a later one. The tests also cover name case, member streams bounded by
 * their member, excluded tool files, the base folder, sizes and times, and duplicate reports.
 * Ffopen's retry and exit, rereading in place, concurrent lookups and the paths for written files
 * are checked too.
 */
#include "resource/sources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "common/encoding.h"
#include "common/host_path.h"
#include "script/report.h"
#include "support/test_engine.h"
#include "support/test_host.h"
#include "varc/varc.h"

namespace vostel {
namespace {

using test::bytes;
using test::read_file;
using test::TempDir;
using test::TestEngine;
using test::write_file;
using ::testing::HasSubstr;

// Writes an archive below the game folder; members given as (Shift-JIS name, contents).
void write_archive(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<varc::Member> list;
  for (const auto& [name, data] : members) {
    list.push_back({name, std::vector<uint8_t>(data.begin(), data.end())});
  }
  const auto built = varc::build_archive(list);
  ASSERT_TRUE(built.ok) << built.error;
  write_file(path, built.bytes);
}

// The whole contents of a data file as the engine opens it, or "<none>".
std::string open_text(Engine& engine, std::string_view name) {
  // At most 1024 bytes are read, enough for these small files; the string is shrunk to what read
  // returns.
  auto stream = source_open(engine, name, "rb");
  if (!stream) return "<none>";
  std::string out(1024, '\0');
  out.resize(stream->read(out.data(), out.size()));
  return out;
}

TEST(SourcesTest, StartupOrderIsFixed) {
  const auto& names = startup_source_names();
  // Positions are fixed: fastdata9 to fastdata1 take 0 to 8, then scenario, scenario9 onward, data
  // at 19 and stream at 39. The flag is true for stream and voice, and false for slowdata1.
  ASSERT_EQ(names.size(), 59u);  // with "update" and "fastdata": 61 sources
  EXPECT_EQ(names.front().first, "fastdata9");
  EXPECT_EQ(names[9].first, "scenario");
  EXPECT_EQ(names[10].first, "scenario9");
  EXPECT_EQ(names[19].first, "data");
  EXPECT_EQ(names[39].first, "stream");
  EXPECT_TRUE(names[39].second);
  EXPECT_EQ(names.back().first, "voice1");
  EXPECT_TRUE(names.back().second);
  EXPECT_FALSE(names[38].second);  // slowdata1
}

TEST(SourcesTest, EarlierSourcesOverrideLaterOnes) {
  const std::pair<const char*, const char*> pairs[] = {
      {"update", "fastdata"},     {"update", "data"},        {"fastdata", "fastdata9"},
      {"fastdata9", "fastdata8"}, {"fastdata1", "scenario"}, {"scenario", "scenario9"},
      {"scenario1", "data"},      {"data", "data9"},         {"data2", "data1"},
      {"data1", "slowdata"},      {"slowdata1", "stream"},   {"stream", "stream9"},
      {"stream1", "voice"},       {"voice9", "voice1"},
  };
  // The first source holds a.png only in a subfolder, so a match also shows that subfolders are
  // indexed.
  for (const auto& [first, second] : pairs) {
    TempDir game;
    write_file(game / (std::string(second) + "/a.png"), second);
    write_file(game / (std::string(first) + "/sub/a.png"), first);
    TestEngine t(game.path());
    sources_register_startup(t.engine);
    EXPECT_EQ(open_text(t.engine, "a.png"), first) << first << " over " << second;
  }
}

TEST(SourcesTest, AnArchiveHidesTheFolderOfTheSameName) {
  TempDir game;
  write_archive(game / "data.arc", {{"a.png", "from archive"}});
  write_file(game / "data/a.png", "from folder");
  write_file(game / "data/b.png", "only in folder");
  TestEngine t(game.path());
  // source_register returns 1 when an archive backs the source, 0 for a folder and -1 when neither
  // exists.
  EXPECT_EQ(source_register(t.engine, "data", false), 1);
  EXPECT_EQ(open_text(t.engine, "a.png"), "from archive");
  // Once an archive backs the source, its folder is not searched, even for names the archive
  // lacks.
  EXPECT_EQ(open_text(t.engine, "b.png"), "<none>");
  EXPECT_EQ(*source_locate(t.engine, "a.png"), game / "data.arc");
}

TEST(SourcesTest, AnInvalidArchiveCountsAsAbsentAndIsLogged) {
  TempDir game;
  // 64 bytes whose first 15 are replaced by a text the log is expected to call wrong magic.
  std::string damaged(64, '\0');
  damaged.replace(0, 15, "VostelArcV1.001");
  write_file(game / "data.arc", damaged);
  write_file(game / "data/a.png", "from folder");
  write_file(game / "voice.arc", "VostelArcV1.000");  // short header, no folder either
  TestEngine t(game.path());
  EXPECT_EQ(source_register(t.engine, "data", false), 0);
  EXPECT_EQ(open_text(t.engine, "a.png"), "from folder");
  EXPECT_EQ(source_register(t.engine, "voice", true), -1);
  // Only data was added; voice had neither a usable archive nor a folder.
  EXPECT_EQ(t.engine.sources->list.size(), 1u);
  const std::string log = read_file(game / "debugout.log");
  EXPECT_THAT(log, HasSubstr("data.arc] is not a usable archive (wrong magic)"));
  EXPECT_THAT(log, HasSubstr("voice.arc] is not a usable archive (header is short)"));
}

TEST(SourcesTest, LookupIgnoresTheCaseOfSingleByteLettersOnly) {
  TempDir game;
  const std::string omote = bytes({0x95, 0x5C});  // 表: second byte is '\'
  const std::string a = bytes({0x83, 0x41});      // ア: second byte is 'A'
  // A trail byte that looks like a backslash or a letter must not be taken as one.
  write_archive(
      game / "data.arc",
      {{"bg01.png", "archive bg"}, {omote + ".png", "archive omote"}, {a + "X.ogg", "archive a"}});
  write_file(game / "scenario/Start.MJO", "folder start");
  // The folder name is written from a UTF-8 literal but asked for in CP932, so folder names are
  // matched in their CP932 form.
  write_file(game / "scenario/表紙.png", "folder cover");
  TestEngine t(game.path());
  source_register(t.engine, "scenario", false);
  source_register(t.engine, "data", false);
  const std::pair<std::string, std::string> cases[] = {
      {"BG01.PNG", "archive bg"},
      {"Bg01.png", "archive bg"},
      {omote + ".PNG", "archive omote"},
      {a + "x.OGG", "archive a"},
      {bytes({0x83, 0x61}) + "x.ogg", "<none>"},  // differs only inside a double-byte character
      {"start.mjo", "folder start"},
      {"START.MJO", "folder start"},
      {utf8_to_cp932("表紙.PNG").value(), "folder cover"},
  };
  // Only single-byte letters fold. In the 0x83 0x61 case the names differ only in a trail byte, so
  // nothing is found.
  for (const auto& [asked, expected] : cases) {
    EXPECT_EQ(open_text(t.engine, asked), expected) << cp932_to_utf8_lossy(asked);
  }
}

TEST(SourcesTest, AMemberStreamEndsAtItsMember) {
  TempDir game;
  write_archive(game / "data.arc", {{"a.txt", "AAAA\r\nline2"}, {"b.bin", "BBBBBBBB"}});
  TestEngine t(game.path());
  source_register(t.engine, "data", false);
  auto stream = source_open(t.engine, "a.txt", "rt");
  ASSERT_TRUE(stream);
  // tell reports a position in the whole archive, so the member's start is above 0.
  const int64_t start = stream->tell();
  EXPECT_GT(start, 0);  // positions are absolute in the archive
  // "AAAA\r\nline2" is 4 + 2 + 5 = 11 bytes.
  EXPECT_EQ(stream->size(), 11);
  std::string line;
  ASSERT_TRUE(stream->gets(line, 511));
  EXPECT_EQ(line, "AAAA\n");  // text mode reads CR LF as LF
  ASSERT_TRUE(stream->gets(line, 511));
  EXPECT_EQ(line, "line2");  // and stops at the member's end, not in the next member
  EXPECT_FALSE(stream->gets(line, 511));
  char buf[64];
  // At the member's end read gives 0 bytes, although b.bin follows in the file.
  EXPECT_EQ(stream->read(buf, sizeof buf), 0u);
  ASSERT_TRUE(stream->seek(start));
  EXPECT_EQ(stream->read(buf, sizeof buf), 11u);
  // One byte past the member's 11-byte end is refused.
  EXPECT_FALSE(stream->seek(start + 12));
  EXPECT_EQ(source_size(t.engine, "a.txt"), 11u);
  EXPECT_EQ(source_size(t.engine, "b.bin"), 8u);
}

TEST(SourcesTest, ToolFilesAndDebugFoldersAreNotIndexed) {
  TempDir game;
  // The names mix tool file endings with folders named debuginfo, MDB and "old."; only sub and
  // e.png are ordinary.
  for (const char* name : {"readme.txt", "tool.exe", "x.mdb", "link.LNK", "debuginfo/a.png",
                           "MDB/b.png", "old./c.png", "sub/d.png", "e.png"}) {
    write_file(game / (std::string("data/") + name), "x");
  }
  TestEngine t(game.path());
  source_register(t.engine, "data", false);
  for (const char* name :
       {"readme.txt", "tool.exe", "x.mdb", "link.lnk", "a.png", "b.png", "c.png"}) {
    EXPECT_FALSE(source_exists(t.engine, name)) << name;
  }
  EXPECT_TRUE(source_exists(t.engine, "d.png"));
  EXPECT_TRUE(source_exists(t.engine, "E.PNG"));
}

TEST(SourcesTest, BaseFolderComesFirstExceptForSounds) {
  TempDir game;
  TempDir base;
  write_file(game / "data/se.ogg", "data se");
  write_file(game / "data/bg.png", "data bg");
  write_file(base / "se.ogg", "base se");
  write_file(base / "bg.png", "base bg");
  write_file(base / "savedata/x.sav", "base save");
  write_file(game / "data/x.sav", "data save");
  TestEngine t(game.path());
  source_register(t.engine, "data", false);
  // A name with a folder part does not match data's plain x.sav.
  EXPECT_EQ(open_text(t.engine, "savedata\\x.sav"), "<none>");  // no base folder yet
  set_base_folder(t.engine, base.path());
  // Sounds prefer the sources over the base folder; other files take the base folder first.
  EXPECT_EQ(open_text(t.engine, "se.ogg"), "data se");
  EXPECT_EQ(open_text(t.engine, "bg.png"), "base bg");
  EXPECT_EQ(open_text(t.engine, "savedata\\x.sav"), "base save");
  EXPECT_EQ(open_text(t.engine, "SAVEDATA\\X.SAV"), "base save");
  // A name climbing out with ".." is refused.
  EXPECT_EQ(open_text(t.engine, "..\\" + std::string("x.sav")), "<none>");
  write_file(base / "only.ogg", "base only");
  // This file is written after set_base_folder and is still found, so the base folder is read when
  // a file is opened.
  EXPECT_EQ(open_text(t.engine, "only.ogg"), "base only");  // sounds fall back to the base
  EXPECT_EQ(*source_locate(t.engine, "bg.png"), base / "bg.png");
}

TEST(SourcesTest, SizesAndTimesFollowTheirOwnRules) {
  TempDir game;
  write_file(game / "stream/bgm.ogg", "0123456789");
  write_file(game / "stream/note.png", "12345");  // not a sound, in a sound-only source
  write_file(game / "scenario/start.mjo", "abc");
  test::set_mtime(game / "scenario/start.mjo", 1700000000, 0);
  write_archive(game / "data.arc", {{"packed.mjo", "xyz"}});
  TestEngine t(game.path());
  sources_register_startup(t.engine);
  EXPECT_EQ(source_size(t.engine, "bgm.ogg"), 10u);
  // Sizes in a sound-only source skip names that are not sounds, so note.png gives 0.
  EXPECT_EQ(source_size(t.engine, "note.png"), 0u);  // sound-only folders skip other names
  EXPECT_TRUE(source_exists(t.engine, "note.png"));  // but opening still finds it
  EXPECT_EQ(source_size(t.engine, "missing.png"), 0u);
  // The expected value is the file's seconds plus a fixed offset, counted in 100 ns units and cut
  // to 32 bits by the cast.
  const uint64_t filetime = (1700000000ull + 11644473600ull) * 10000000ull;
  EXPECT_EQ(source_file_time(t.engine, "start.mjo"), static_cast<uint32_t>(filetime));
  EXPECT_EQ(source_file_time(t.engine, "packed.mjo"), 0u);  // archives have no file time
  // Sizes and times take names with a folder part, below the folder that holds the file.
  write_file(game / "scenario/sub/start.mjo", "abcdef");
  // The subfolder file is written after registration and its size is still found, so sizes read
  // the disk. A name with a folder part is not in the index, so source_exists is false.
  EXPECT_EQ(source_size(t.engine, "sub\\start.mjo"), 6u);
  EXPECT_FALSE(source_exists(t.engine, "sub\\start.mjo"));
}

TEST(SourcesTest, ADuplicateInOneFolderTreeIsReportedAndTheFirstWins) {
  TempDir game;
  write_file(game / "data/a/x.png", "first");
  write_file(game / "data/b/X.PNG", "second");
  write_file(game / "data9/x.png", "other source: not a duplicate");
  TestEngine t(game.path());
  // A retry answer is queued, yet only one box appears and registration carries on.
  t.platform.queue_box_answer(BoxAnswer::kRetry);
  source_register(t.engine, "data", false);
  source_register(t.engine, "data9", false);
  ASSERT_EQ(t.platform.boxes().size(), 1u);
  const BoxRecord& box = t.platform.boxes()[0];
  EXPECT_EQ(box.kind, BoxKind::kError);
  EXPECT_EQ(box.buttons, BoxButtons::kRetryCancel);
  // The message names the second spelling found and the two folders that hold it.
  EXPECT_EQ(box.text, "ファイル[ X.PNG ]が[ " + game.path() + "/data/a ]と[ " + game.path() +
                          "/data/b ]に存在します");
  EXPECT_EQ(t.platform.clipboard_text(), box.text);
  EXPECT_EQ(open_text(t.engine, "x.png"), "first");
}

// A platform on which something happens while a box is shown (a disc is inserted).
class ActingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  // on_box runs before the queued answer is returned, so a test can change files while the box is
  // up.
  std::function<void()> on_box;
  BoxAnswer message_box(BoxKind kind, BoxButtons buttons, const std::string& caption,
                        const std::string& text) override {
    if (on_box) on_box();
    return HeadlessPlatform::message_box(kind, buttons, caption, text);
  }
};

TEST(SourcesTest, FfopenAsksUntilTheFileCanBeRead) {
  TempDir game;
  test::make_dir(game / "data");
  ActingPlatform platform;
  Engine engine(platform, game.path());
  source_register(engine, "data", false);
  int boxes = 0;
  // At the second box the file appears and data is reread, so the next attempt succeeds after two
  // retries.
  platform.on_box = [&] {
    if (++boxes == 2) {
      write_file(game / "data/late.png", "inserted");
      source_register(engine, "data", false);
    }
  };
  platform.queue_box_answer(BoxAnswer::kRetry);
  platform.queue_box_answer(BoxAnswer::kRetry);
  auto stream = Ffopen(engine, "late.png", "rb");
  ASSERT_TRUE(stream);
  ASSERT_EQ(platform.boxes().size(), 2u);
  EXPECT_EQ(platform.boxes()[0].text, "Ffopen : ファイル[late.png]の読み込みで失敗しました");
}

TEST(SourcesDeathTest, CancelInFfopenEndsTheProgramWithMinusOne) {
  TempDir game;
  const std::string box_log = game / "boxes.jsonl";
  // The body runs in a child process. Exit code 255 is -1 as an exit status byte, and the hook
  // must have run exactly once.
  EXPECT_EXIT(
      {
        HeadlessOptions options;
        options.box_log_path = box_log;
        TestEngine t(game.path(), options);
        int hook_runs = 0;
        test::test_host(t.engine).on_exit = [&](Engine&) {
          std::fprintf(stderr, "exit hook %d\n", ++hook_runs);
        };
        Ffopen(t.engine, "missing.png", "rb");
      },
      ::testing::ExitedWithCode(255), "exit hook 1");
  // The box log is written by the child and read here after it has exited.
  EXPECT_THAT(read_file(box_log),
              HasSubstr(R"("text":"Ffopen : ファイル[missing.png]の読み込みで失敗しました")"));
  EXPECT_THAT(read_file(box_log), HasSubstr(R"("answer":"cancel")"));
}

TEST(SourcesTest, RegisteringAgainRereadsInPlace) {
  TempDir game;
  write_file(game / "scenario/a.mjo", "old a");
  write_file(game / "data/b.mjo", "data b");
  TestEngine t(game.path());
  source_register(t.engine, "scenario", false);
  source_register(t.engine, "data", false);
  write_file(game / "scenario/b.mjo", "new b");  // compiled while the game runs
  // The new file is not seen until the source is reread, so data's b.mjo still wins.
  EXPECT_EQ(open_text(t.engine, "b.mjo"), "data b");
  // Rereading keeps the list at two sources, with scenario still first.
  sources_register_scenario(t.engine);
  ASSERT_EQ(t.engine.sources->list.size(), 2u);
  EXPECT_EQ(t.engine.sources->list[0]->name, "scenario");
  EXPECT_EQ(open_text(t.engine, "b.mjo"), "new b");
  // The folder disappears: the source stays in its place, empty.
  test::remove_all(game / "scenario");
  // The name matches the existing source whatever its case. It returns -1 but keeps its slot, now
  // empty.
  EXPECT_EQ(source_register(t.engine, "SCENARIO", false), -1);
  EXPECT_EQ(t.engine.sources->list.size(), 2u);
  EXPECT_EQ(open_text(t.engine, "a.mjo"), "<none>");
}

TEST(SourcesTest, LookupsFromTwoThreadsWhileTheListIsReread) {
  TempDir game;
  for (int i = 0; i < 50; ++i) write_file(game / ("scenario/m" + std::to_string(i) + ".mjo"), "m");
  write_archive(game / "voice.arc", {{"v.ogg", "voice"}});
  TestEngine t(game.path());
  sources_register_startup(t.engine);
  // 300 opens of the voice member run while the main thread rereads scenario 30 times, and each
  // open must still succeed.
  std::thread sound([&] {
    for (int i = 0; i < 300; ++i) EXPECT_EQ(open_text(t.engine, "v.ogg"), "voice");
  });
  for (int i = 0; i < 30; ++i) sources_register_scenario(t.engine);
  sound.join();
  EXPECT_EQ(open_text(t.engine, "m7.mjo"), "m");
}

TEST(SourcesTest, WrittenFilesGoBelowTheGameOrTheChosenFolder) {
  TempDir game;
  TempDir saves;
  TestEngine t(game.path());
  // With neither a fast folder nor a save folder, written files go below the game folder.
  EXPECT_EQ(*writable_path(t.engine, "savedata\\vostel_0001.sav"),
            game / "savedata/vostel_0001.sav");
  t.engine.sources->fast_folder = saves / "fast";
  EXPECT_EQ(*writable_path(t.engine, "debugout.log"), saves / "fast/debugout.log");
  // Once save_dir is set, savedata names go below it instead of below the fast folder.
  t.engine.sources->save_dir = saves.path();
  EXPECT_EQ(*writable_path(t.engine, "savedata\\vostel_system.mss"),
            saves / "savedata/vostel_system.mss");
  // A name climbing out with ".." gives no path at all.
  EXPECT_FALSE(writable_path(t.engine, "..\\escape.sav").has_value());
}

}  // namespace
}  // namespace vostel
