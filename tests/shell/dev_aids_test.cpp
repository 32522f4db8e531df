// The developer aids as a game's author meets them: the failing script line opened in the editor
// (the user's $VISUAL or $EDITOR, the "Editor" setting, the fast folder file), a dropped source
// handed to the compiler beside it, and the script position and release steps in the title. The
// programs are not started: the headless platform logs each launch in the box log.
#include "shell/dev_aids.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "persist/settings.h"
#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "script/report.h"
#include "shell/dev_commands.h"
#include "shell/engine.h"
#include "shell/lifecycle.h"
#include "shell/main_window.h"
#include "support/game_folder.h"
#include "support/script_test.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

using test::GameFolder;
using test::kEmptyInit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Argv = std::vector<std::string>;
using Json = nlohmann::json;

// The box log as short lines: "launch" with the argument list (and the folder the program starts
// in), or the kind of box.
std::vector<std::string> box_log(const GameFolder& game) {
  // Reads the log as one JSON object per line. When no newline follows the last line, find returns
  // npos, substr takes the rest, and at jumps to the end. A trailing newline ends the loop without
  // parsing an empty line, because at then equals the size.
  std::vector<std::string> out;
  const std::string all = game.boxes();
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find('\n', at);
    const Json line = Json::parse(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
    std::string text = line["kind"].get<std::string>();
    // Launches carry their argv as compact JSON, plus " in <folder>" only when the record names a
    // working folder. Compiler launches are therefore compared with their folder, and editor
    // launches without one.
    if (text == "launch") {
      text += " " + line["argv"].dump();
      if (line.contains("cwd")) text += " in " + line["cwd"].get<std::string>();
    }
    out.push_back(text);
  }
  return out;
}

// This dumps an argv the way box_log does, so the spacing and escaping of expected lines match the
// log.
std::string launch_line(const Argv& argv) { return "launch " + Json(argv).dump(); }

// The values file under the game folder's registry tree gives the run its stored settings, such as
// Editor or AutoOpenErrorLine.
void write_settings(const GameFolder& game, const std::string& values) {
  test::write_file(game.dir / "registry/Software/VOSTEL_SYSTEM/VOSTEL_RUNTIME/values", values);
}

// The start module fails at line 12 with an unknown built-in.
const std::string kFailsAtLine12 =
    std::string(kEmptyInit) + ".entry main\nmain:\n  line 12\n  sysp no_such_builtin 0\n  ret\n";

// command_split breaks the template on blanks and quotes once. command_fill then fills %line% and
// %fn% at most once each across the whole command, so a second occurrence stays as written, and
// text the file name brings in is never scanned again. Quotes keep "/opt/my editor/ed" as one
// argument and make "" an empty argument, while runs of blanks or tabs make none. A backslash is
// no escape, so an unquoted path with a blank splits in two. A blank template gives no arguments.
TEST(DevCommandsTest, EditorTemplatesAreSplitThenFilledInOnePass) {
  struct Case {
    const char* command;
    const char* file;
    Argv argv;
  };
  const Case cases[] = {
      {"edit /j%line% %fn%", "/g/start.txt", {"edit", "/j12", "/g/start.txt"}},
      {"notepad %fn%", "/g/start.txt", {"notepad", "/g/start.txt"}},
      {"ed %line% %line% %fn%", "/g/s.txt", {"ed", "12", "%line%", "/g/s.txt"}},
      {"ed --goto=%fn%:%line%", "/g/s.txt", {"ed", "--goto=/g/s.txt:12"}},
      // What the file name brings is never taken for a placeholder or a separator.
      {"ed %fn% +%line%", "/g/a \"b\" %line%.txt", {"ed", "/g/a \"b\" %line%.txt", "+12"}},
      {"ed %fn% %fn%", "/g/%fn%.txt", {"ed", "/g/%fn%.txt", "%fn%"}},
      {"\"/opt/my editor/ed\"\t-n%line%  %fn% \"\"",
       "/g/s.txt",
       {"/opt/my editor/ed", "-n12", "/g/s.txt", ""}},
      {"C:\\Program Files\\Editor\\edit.exe -Y=%line% %fn%",
       "/g/s.txt",
       {"C:\\Program", "Files\\Editor\\edit.exe", "-Y=12", "/g/s.txt"}},
      {"  ", "/g/s.txt", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_fill(command_split(c.command), c.file, "12"), c.argv) << c.command;
  }
  // A plain command such as an $EDITOR value gets " +%line% %fn%" appended.
  EXPECT_EQ(editor_template_for("myeditor --wait"), "myeditor --wait +%line% %fn%");
}

// The program is the dropped file's folder plus VostelCompile.exe. The file itself goes last as
// "/s" followed by the whole path, blanks included, with no quoting.
TEST(DevCommandsTest, TheCompilerIsTheOneBesideTheDroppedFile) {
  const CompilerCall call = compiler_call("/home/a/my src/one.txt");
  EXPECT_EQ(call.program, "/home/a/my src/VostelCompile.exe");
  EXPECT_THAT(call.args, ElementsAre("/f", "/t", "/d", "/txt", "/s/home/a/my src/one.txt"));
  EXPECT_EQ(call.folder, "/home/a/my src/");
  // Never looked for in the PATH.
  EXPECT_EQ(compiler_call("one.txt").program, "./VostelCompile.exe");
}

// VISUAL, when non-empty, wins over EDITOR, and an Editor setting wins over both.
// AutoOpenErrorLine=0, or having neither variable, means no launch. The file passed is the
// module's source as it is named in the game folder, .txt or .mjs. When no source exists,
// start.mjs is still passed. Every case ends with exit 255 and one error box.
TEST(DevAidsTest, AScriptErrorOpensTheFailingLineInTheEditorFirst) {
  struct Case {
    const char* name;
    const char* visual;  // nullptr: not set
    const char* editor;
    const char* settings;     // the stored values
    const char* source_file;  // made in the game folder; nullptr for none
    Argv argv;                // the launch; empty for none ("@" stands for the game folder)
  };
  const Case cases[] = {
      {"visual first",
       "vis --wait",
       "ed",
       "",
       "Start.TXT",
       {"vis", "--wait", "+12", "@/Start.TXT"}},
      {"editor", nullptr, "ed", "", "start.txt", {"ed", "+12", "@/start.txt"}},
      {"empty visual", "", "ed", "", "start.txt", {"ed", "+12", "@/start.txt"}},
      {"mjs source", nullptr, "ed", "", "START.MJS", {"ed", "+12", "@/START.MJS"}},
      {"no source", nullptr, "ed", "", nullptr, {"ed", "+12", "@/start.mjs"}},
      {"setting", "vis", "ed", "Editor=myedit %fn%\n", "start.txt", {"myedit", "@/start.txt"}},
      {"not asked", "vis", "ed", "AutoOpenErrorLine=0\n", "start.txt", {}},
      {"no editor", nullptr, nullptr, "", "start.txt", {}},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.module("start", kFailsAtLine12);
    if (c.visual) game.environment.emplace_back("VISUAL", c.visual);
    if (c.editor) game.environment.emplace_back("EDITOR", c.editor);
    write_settings(game, c.settings);
    if (c.source_file) test::write_file(game.dir / c.source_file, "line 12\n");
    // The unknown built-in fails the run with 255 whether or not an editor is launched.
    EXPECT_EQ(game.run({"--exit-after", "5000"}), 255) << c.name;
    std::vector<std::string> expected;
    if (!c.argv.empty()) {
      Argv argv = c.argv;
      // Only the last argument, the file, starts with "@", which is replaced by the game folder
      // path.
      argv.back().replace(0, 1, game.dir.path());
      expected.push_back(launch_line(argv));
    }
    expected.push_back("error");
    EXPECT_EQ(box_log(game), expected) << c.name;
  }
}

// The failing module's name holds a blank, a quote and %line%, yet it reaches the editor as one
// argument and unfilled. The line is 2, taken from the loaded library rather than the start
// module.
TEST(DevAidsTest, ASourcePathStaysOneArgumentWhateverItHolds) {
  GameFolder game;
  const std::string name = "a b\"c%line%";
  game.module(name, ".entry main\nmain:\n  line 2\n  sysp no_such_builtin 0\n  push.i 0\n  ret\n");
  game.module("start", std::string(kEmptyInit) +
                           ".entry main\nmain:\n  push.s \"a b\\\"c%line%\"\n"
                           "  sysp load_library 1\n  ret\n");
  test::write_file(game.dir / (name + ".txt"), "");
  write_settings(game, "Editor=\"/opt/my editor/ed\" %fn% -l%line%\n");
  EXPECT_EQ(game.run({"--exit-after", "5000"}), 255);
  EXPECT_THAT(
      box_log(game),
      ElementsAre(launch_line({"/opt/my editor/ed", game.dir / (name + ".txt"), "-l2"}), "error"));
}

TEST(DevAidsTest, TheFastFolderFileNamesAnEditorOnlyWhenThereIsNone) {
  const struct {
    const char* visual;
    const char* program;
  } cases[] = {{nullptr, "myed"}, {"vis", "vis"}};
  for (const auto& c : cases) {
    GameFolder game;
    game.module("start", kFailsAtLine12);
    // The third line of fastread.inf names the editor; the text from ";" on is not part of the
    // command, as the logged line below shows.
    test::write_file(game.dir / "fastread.inf", "fast\nsnr\nmyed -l%line% %fn% ; the editor\n");
    test::make_dir(game.dir / "fast");
    if (c.visual) game.environment.emplace_back("VISUAL", c.visual);
    EXPECT_EQ(game.run({"--exit-after", "5000"}), 255);
    const std::vector<std::string> log = box_log(game);
    ASSERT_EQ(log.size(), 2u) << c.program;
    EXPECT_THAT(log[0], HasSubstr(std::string("launch [\"") + c.program + "\"")) << c.program;
    // The author can see where the command came from.
    const std::string debug_log = test::read_file(game.dir / "fast/debugout.log");
    // The debug log names this source only when the command came from the file, that is, only when
    // VISUAL is unset.
    EXPECT_EQ(debug_log.find("fastread : editor command [myed -l%line% %fn%]") != std::string::npos,
              c.visual == nullptr)
        << debug_log;
  }
}

// The script waits 500 ms between reads of the dropped name. The drop at 100 comes before any
// drop_accept, so the first read is empty. After drop_accept 2, the drop at 700 keeps one.txt,
// which is read twice. The second drop_accept 2 clears the name, so the tool message at 1800 finds
// nothing to restart. The drop at 1900 keeps three.txt, and the message at 2000 restarts the
// scripts, logging "start" again before the quit at 2100.
TEST(DevAidsTest, DroppedSourcesAreCompiledWhileAScriptAcceptsThem) {
  GameFolder game;
  game.module("start", std::string(kEmptyInit) + R"(
.entry main
main:
  push.s "start"
  sysp debugout 1
  push.i 500
  sysp time_wait 1
  sys drop_file_name 0
  sysp debugout 1
  push.i 2
  sysp drop_accept 1
  push.i 500
  sysp time_wait 1
  sys drop_file_name 0
  sysp debugout 1
  push.i 500
  sysp time_wait 1
  sys drop_file_name 0
  sysp debugout 1
  push.i 2
  sysp drop_accept 1
  sys drop_file_name 0
  sysp debugout 1
wait:
  push.i 100000
  sysp time_wait 1
  jmp wait
)");
  const std::string src = game.dir / "src";
  test::write_file(game.dir / "input.txt",
                   "100 drop " + src +
                       "/refused.txt\n"  // nobody accepts drops yet
                       "700 drop " +
                       src + "/one.txt " + src +
                       "/two.txt\n"
                       "1800 tool 0x9002\n"  // the name was forgotten: no restart
                       "1900 drop " +
                       src +
                       "/three.txt\n"
                       "2000 tool 0x9002\n"  // compiled: the scripts start again
                       "2100 quit\n");
  EXPECT_EQ(game.run({"--exit-after", "20000", "--input", game.dir / "input.txt"}), 0);
  EXPECT_EQ(game.log_texts(), "start \n \n" + src + "/one.txt \n" + src + "/one.txt \n \nstart \n");
  const auto compile = [&](const std::string& file) {
    return launch_line({src + "/VostelCompile.exe", "/f", "/t", "/d", "/txt", "/s" + src + file}) +
           " in " + src + "/";
  };
  // Only the first file of each accepted drop is compiled; refused.txt and two.txt never are.
  EXPECT_THAT(box_log(game), ElementsAre(compile("/one.txt"), compile("/three.txt")));
}

// Both modes run in turn. The title shows the upper-cased module and the line only outside release
// mode, and F11 opens the editor at that line only then.
TEST(DevAidsTest, TheTitleShowsTheScriptPositionAndF11OpensIt) {
  for (const bool release : {false, true}) {
    test::ScriptGame g;
    g.module("start", ".entry main\nmain:\n  line 7\n  push.i 100000\n  sysp time_wait 1\n  ret\n");
    test::write_file(g.dir / "start.txt", "");
    g.engine.title = "game";
    g.engine.settings->editor = "ed +%line% %fn%";
    EXPECT_EQ(g.run("start", 5), -1);
    g.engine.sources->release_mode = release;
    // Release mode is switched after the run, so this call alone decides the title.
    show_script_position(g.engine);
    EXPECT_EQ(g.platform.window_title(), release ? "" : "START(7)") << release;
    Event f11;
    f11.type = EventType::kKeyDown;
    f11.key = 0x7A;
    window_event(g.engine, f11);
    if (release) {
      EXPECT_TRUE(g.platform.launches().empty());
    } else {
      ASSERT_EQ(g.platform.launches().size(), 1u);
      EXPECT_THAT(g.platform.launches()[0].argv, ElementsAre("ed", "+7", g.dir / "start.txt"));
    }
    // Boxes are captioned with the title of the moment.
    info_box(g.engine, "x");
    // A box's caption is the title of the moment: the script position in developer mode, the
    // engine title in release.
    EXPECT_EQ(g.platform.boxes().back().caption, release ? "game" : "START(7)");
    shutdown_release(g.engine);
    // shutdown_release leaves "ForExec" as the title in developer mode and an empty title in
    // release.
    EXPECT_EQ(g.platform.window_title(), release ? "" : "ForExec") << release;
  }
}

// main_window_open closes the window to drops even though the platform was opened to them just
// before. The script's drop_accept 1 then opens it, and the value of sys drop_accept 0 stored in
// the global is expected to be 0.
TEST(DevAidsTest, DropAcceptOpensTheWindowToDropsAlsoInAReleasedGame) {
  test::ScriptGame g;
  g.module("start", R"(
.entry main
main:
  push.i 0
  sys drop_accept 1
  stp.i @none@GLOBAL
  push.i 1
  sysp drop_accept 1
  ret
)");
  // A new window refuses drops until a script asks for them.
  g.platform.window_accept_drops(true);
  main_window_open(g.engine);
  EXPECT_FALSE(g.platform.accepts_drops());
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_TRUE(g.platform.accepts_drops());
  EXPECT_EQ(g.global_int("@none@GLOBAL"), 0);
  // A released game still compiles what is dropped once a script asks for it.
  g.engine.sources->release_mode = true;
  Event drop;
  drop.type = EventType::kDropFiles;
  drop.files = {"/src/one.txt"};
  window_event(g.engine, drop);
  ASSERT_EQ(g.platform.launches().size(), 1u);
  EXPECT_EQ(g.platform.launches()[0].working_dir, "/src/");
  // After drop_accept 0 the window refuses drops, and a further drop launches nothing.
  drop_accept(g.engine, 0);
  EXPECT_FALSE(g.platform.accepts_drops());
  window_event(g.engine, drop);
  EXPECT_EQ(g.platform.launches().size(), 1u);
}

}  // namespace
}  // namespace vostel
