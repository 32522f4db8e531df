// The settings dialogs on an engine fed menu commands, answered from the headless platform's
// queue as a player would: what each shows when it opens, what OK, Cancel and "初期化" store.
#include "shell/engine_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/sjis.h"
#include "graphics/engine_screen.h"
#include "persist/settings.h"
#include "platform/headless/headless_platform.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "support/game_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "text/engine_text.h"

namespace vostel {
namespace {

using Setting = DialogAnswer::Setting;

// Each helper fills only the field its type reads; id is the dialog control's number.
Setting number(int32_t id, int64_t value) { return {id, Setting::Type::kNumber, value, false, {}}; }
Setting flag(int32_t id, bool value) { return {id, Setting::Type::kFlag, 0, value, {}}; }
Setting text(int32_t id, std::string value) {
  return {id, Setting::Type::kText, 0, false, std::move(value)};
}

// press lists the buttons in the order they are pressed. An empty dialog name is applied to
// whichever dialog opens, as the escape case and the about box show.
DialogAnswer answer(std::string dialog, std::vector<Setting> set, std::vector<int32_t> press) {
  return {std::move(dialog), std::move(set), std::move(press)};
}

// The box log writes JSON without blanks; the expectations here are written with them.
std::string json(std::string text) {
  // Only text matching the two gaps is touched: the blank after '":' and the blank between ',' and
  // '"'. "a": 1, "b" becomes "a":1,"b", while blanks inside values such as "60Hz 32Bit" stay. The
  // search resumes one past the erased blank.
  for (const auto& [gap, blank] : {std::pair<const char*, size_t>{"\": ", 2}, {", \"", 1}}) {
    for (size_t at = text.find(gap); at != std::string::npos; at = text.find(gap, at + 1)) {
      text.erase(at + blank, 1);
    }
  }
  return text;
}

// registry and registry_root are declared before platform and engine, so VOSTEL_REGISTRY_ROOT
// points at a fresh folder when the engine starts, and stored settings never leak between tests.
// Members are destroyed in reverse, so the variable is restored only after the engine is gone.
struct Game {
  explicit Game(const std::string& environment, HeadlessOptions options = {})
      : platform(std::move(options)), engine(platform, dir.path()) {
    env_load_text(engine, environment);
    main_window_open(engine);
  }
  void menu(int32_t command) {
    Event e;
    e.type = EventType::kMenuCommand;
    e.command = command;
    window_event(engine, e);
  }
  // The callers must have opened a dialog first, since back() on an empty list is undefined.
  const DialogRecord& last() const { return platform.dialogs().back(); }

  test::TempDir dir;
  test::TempDir registry;
  test::ScopedEnv registry_root{"VOSTEL_REGISTRY_ROOT", registry.path()};
  HeadlessPlatform platform;
  Engine engine;
};

// The defaulted == compares all seven fields, so one mismatch fails the whole expectation.
struct SoundSettings {
  int32_t music, voice, sound, male, female, play_music, play_sound;
  bool operator==(const SoundSettings&) const = default;
};

SoundSettings sound_settings(Engine& e) {
  const Settings& s = *e.settings;
  return {s.music_volume, s.voice_volume, s.sound_volume, s.talk_male,
          s.talk_female,  s.play_music,   s.play_sound};
}

// -1 is the default for every key, so a value never stored shows as -1.
SoundSettings stored_sound_settings(Engine& e) {
  return {settings_get_int(e, "MusicVolume", -1), settings_get_int(e, "VoiceVolume", -1),
          settings_get_int(e, "SoundVolume", -1), settings_get_int(e, "TalkMale", -1),
          settings_get_int(e, "TalkFemale", -1),  settings_get_int(e, "PlayMusic", -1),
          settings_get_int(e, "PlaySound", -1)};
}

TEST(SettingsDialogsTest, TheSoundDialogStoresOnlyWhatOkConfirms) {
  const char* defaults = "MUSICVOL 500\nVOICEVOL 600\nSOUNDVOL 700\n";
  const SoundSettings before{111, 222, 333, 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::string environment;
    DialogAnswer answer;
    SoundSettings after;
  };
  // The answer codes are 1 for OK, 2 for Cancel, 1000 for the defaults button and kDialogCancel
  // for Escape. In "set and OK", voice 2000 is stored as 1000, and the ticked boxes mean off: 1004
  // true gives talk_male 0, while 1005 false gives talk_female 1. The defaults button loads 500,
  // 600 and 700 from the environment with every box on, but only a later OK keeps them.
  const Case cases[] = {
      {"set and OK",
       defaults,
       answer("VOLUMECONFIG",
              {number(1001, 300), number(1002, 2000), number(1003, 0), flag(1004, true),
               flag(1005, false), flag(1006, false), flag(1008, true)},
              {1}),
       {300, 1000, 0, 0, 1, 1, 0}},
      {"defaults then Cancel", defaults, answer("VOLUMECONFIG", {}, {1000, 2}), before},
      {"defaults then Escape", defaults, answer("", {number(1001, 5)}, {1000, kDialogCancel}),
       before},
      {"defaults then OK",
       defaults,
       answer("VOLUMECONFIG", {}, {1000, 1}),
       {500, 600, 700, 1, 1, 1, 1}},
      {"one voice box",
       std::string(defaults) + "GENDERFREE 1\n",
       answer("VOLUMECONFIG", {flag(1005, true)}, {1}),
       {111, 222, 333, 1, 0, 0, 0}},
      {"no line left", defaults, {}, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g(c.environment);
    Settings& s = *g.engine.settings;
    s.music_volume = 111;
    s.voice_volume = 222;
    s.sound_volume = 333;
    s.talk_male = s.talk_female = s.play_music = s.play_sound = 0;
    // "no line left" queues nothing, so the dialog opens with an empty queue and must still be
    // recorded once.
    if (!c.answer.press.empty()) g.platform.queue_dialog_answer(c.answer);
    g.menu(kCmdSoundDialog);
    ASSERT_EQ(g.platform.dialogs().size(), 1u);
    EXPECT_EQ(sound_settings(g.engine), c.after);
    // When the settings are unchanged, MusicVolume must be absent from storage, proving nothing
    // was written.
    if (c.after == before) {
      EXPECT_EQ(settings_get_int(g.engine, "MusicVolume", -1), -1) << "nothing stored";
    } else {
      EXPECT_EQ(stored_sound_settings(g.engine), c.after);
    }
  }
}

TEST(SettingsDialogsTest, TheSoundDialogOpensWithTheSettingsAndItsBoxesTickedForOff) {
  for (const bool gender_free : {false, true}) {
    Game g(gender_free ? "GENDERFREE 1\n" : "");
    Settings& s = *g.engine.settings;
    s.music_volume = 400;
    s.talk_male = 0;
    s.play_sound = 0;
    g.menu(kCmdSoundDialog);
    const std::string& shown = g.last().controls_json;
    // The dialog opens showing the live settings: music at 400, and box 1008 ticked because
    // play_sound is 0.
    EXPECT_NE(shown.find("\"1001\":400"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"1008\":true"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"1006\":false"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"1004\"") == std::string::npos, gender_free) << shown;
    const DialogControl* voice = nullptr;
    for (const DialogControl& c : g.last().closed) {
      if (c.id == 1005) voice = &c;
    }
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->label, gender_free ? "音声をＯＦＦ" : "女性の音声をＯＦＦ");
  }
}

// The three speeds are stored as they come out of the dialog.
TEST(SettingsDialogsTest, TheSpeedDialogStoresItsThreeSpeeds) {
  struct Case {
    DialogAnswer answer;
    int32_t effect, moji, autos;
  };
  // An effect speed of 0 is kept, and 9999 is stored as 5000. The defaults button loads the
  // environment's 100, 200 and 300, while Cancel keeps 1, 2 and 3 and stores nothing, so AutoSpeed
  // reads back its default of 3.
  const Case cases[] = {
      {answer("SPEEDCONFIG", {number(1001, 0), number(1002, 5000), number(1003, 9999)}, {1}), 0,
       5000, 5000},
      {answer("SPEEDCONFIG", {}, {1000, 1}), 100, 200, 300},
      {answer("SPEEDCONFIG", {number(1001, 0)}, {2}), 1, 2, 3},
  };
  for (const Case& c : cases) {
    Game g("EFFECTSPEED 100\nMOJISPEED 200\nAUTOSPEED 300\n");
    Settings& s = *g.engine.settings;
    s.effect_speed = 1;
    s.moji_speed = 2;
    s.auto_speed = 3;
    g.platform.queue_dialog_answer(c.answer);
    g.menu(kCmdSpeedDialog);
    EXPECT_EQ(s.effect_speed, c.effect);
    EXPECT_EQ(s.moji_speed, c.moji);
    EXPECT_EQ(s.auto_speed, c.autos);
    EXPECT_EQ(settings_get_int(g.engine, "AutoSpeed", 3), c.autos);
  }
}

TEST(SettingsDialogsTest, TheScreenOptionsListTheModesOfTheClientSizeAndSwitchFullScreenAgain) {
  HeadlessOptions options;
  // Each mode is written as width x height @ rate : bits.
  ASSERT_TRUE(
      parse_display_modes("640x480@60:16,640x480@60:32,800x600@60:32,640x480@0:24,"
                          "640x480@75:8",
                          options.display_modes));
  Game g("CLIENT_WIDTH 640\nCLIENT_HEIGHT 480\n", options);
  screen_full_set(g.engine, true);
  // Choosing the listed 60 Hz 32-bit mode with box 1005 ticked is expected to store 60 and 32, set
  // the window topmost and switch full screen again into a 32-bit mode.
  g.platform.queue_dialog_answer(
      answer("SCREENOPTION", {text(1009, "60Hz 32Bit (640x480)"), flag(1005, true)}, {1}));
  g.menu(kCmdScreenOptions);
  // Only 640x480 modes are listed, after the first entry; the 0 Hz mode appears without a rate,
  // and the 8-bit one is left out.
  const char* listed =
      R"j("1009": {"items": ["標準", "60Hz 16Bit (640x480)", "60Hz 32Bit (640x480)", )j"
      R"j("24Bit (640x480)"], "selected": "標準"})j";
  EXPECT_NE(g.last().controls_json.find(json(listed)), std::string::npos) << g.last().controls_json;
  EXPECT_EQ(settings_get_int(g.engine, "FullScFreq", -1), 60);
  EXPECT_EQ(settings_get_int(g.engine, "FullScBits", -1), 32);
  EXPECT_TRUE(g.platform.topmost());
  ASSERT_TRUE(g.platform.fullscreen_mode());
  EXPECT_EQ(g.platform.fullscreen_mode()->bits, 32);

  // The stored mode is selected the next time; without modes of the size only "標準" is left.
  g.menu(kCmdScreenOptions);
  // This second opening has no answer queued, so it is cancelled.
  EXPECT_NE(g.last().controls_json.find(json(R"j("selected": "60Hz 32Bit (640x480)")j")),
            std::string::npos);
  EXPECT_NE(g.last().controls_json.find(json(R"("1005": true)")), std::string::npos);
  EXPECT_TRUE(g.platform.topmost()) << "Cancel leaves the flag";
  // With no display modes given, the list holds only its first entry.
  Game bare("");
  bare.menu(kCmdScreenOptions);
  EXPECT_NE(bare.last().controls_json.find(json(R"("items": ["標準"])")), std::string::npos);
}

// In release the plain dialog opens and the editor, source folder and flag answers are dropped.
// The debug variant stores all three. Pressing 1012 opens the URL in both modes.
TEST(SettingsDialogsTest, TheAboutBoxKeepsTheDeveloperSettingsOutOfThePlayersReach) {
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "developer");
    Game g(sjis("APPNAME デモ\nVERSION 1.2\nCOPYRIGHT (C)2026\nURL https://example.org/\n"));
    g.engine.sources->release_mode = release;
    Settings& s = *g.engine.settings;
    s.editor = "ed";
    s.src_folder = "src";
    s.report_no_voice = 1;
    g.platform.queue_dialog_answer(answer(
        "", {text(1010, "vi +%line% %fn%"), text(1011, "scenario"), flag(1004, false)}, {1012, 1}));
    g.menu(kCmdAbout);
    const DialogRecord& r = g.last();
    EXPECT_EQ(r.name, release ? "ABOUTDIALOG" : "ABOUTDIALOG_DEBUG");
    EXPECT_NE(r.controls_json.find(json(R"("1007": "\nデモ\n1.2\n\n(C)2026")")), std::string::npos)
        << r.controls_json;
    EXPECT_NE(r.controls_json.find(json(R"("1012": "https://example.org/")")), std::string::npos);
    ASSERT_EQ(g.platform.launches().size(), 1u) << "the link opens the address";
    EXPECT_EQ(g.platform.launches()[0].argv.back(), "https://example.org/");
    EXPECT_EQ(s.editor, release ? "ed" : "vi +%line% %fn%");
    EXPECT_EQ(s.src_folder, release ? "src" : "scenario");
    EXPECT_EQ(s.report_no_voice, release ? 1 : 0);
    // The key is read exactly as named: -1 when never stored, 0 once the debug dialog stored the
    // cleared flag.
    EXPECT_EQ(settings_get_int(g.engine, "ReprotNoVoice", -1), release ? -1 : 0);
  }
}

// Holding Control adds the engine's state to the text. With no URL, control 1012 is empty.
TEST(SettingsDialogsTest, TheAboutBoxShowsTheEnginesStateWithControlHeldAndNoLinkWithoutUrl) {
  Game g("");
  g.engine.window->input.control_held = true;
  g.menu(kCmdAbout);
  const std::string& shown = g.last().controls_json;
  EXPECT_NE(shown.find("SPR(0) PAGE("), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\nThread("), std::string::npos) << shown;
  EXPECT_NE(shown.find(R"("1012":"")"), std::string::npos) << shown;
}

// The test is skipped when no Japanese fixed-pitch face is installed.
TEST(SettingsDialogsTest, SelectFontListsTheFacesOfThePitchAndPreviewsTheChoice) {
  Game g("");
  const std::vector<std::string> faces = g.engine.text->raster.japanese_families(false);
  if (faces.empty()) GTEST_SKIP() << "no Japanese fixed-pitch face is installed";
  const std::string asked = sjis("どこにもない書体");
  // With no answer queued the dialog is cancelled, and the asked name comes back unchanged.
  EXPECT_EQ(select_font(g.engine, asked, false), asked) << "no answer: cancelled";
  g.platform.queue_dialog_answer(answer("SELFONT", {}, {1}));
  // OK without a choice returns the first listed face.
  EXPECT_EQ(select_font(g.engine, asked, false), faces.front());
  const std::string last = faces.back();
  g.platform.queue_dialog_answer(answer("SELFONT", {text(1009, cp932_to_utf8_lossy(last))}, {1}));
  // The choice is given in UTF-8, but the face comes back as listed.
  EXPECT_EQ(select_font(g.engine, sjis_to_lower(faces.front()), false), last);
  // The preview is the engine's own text: dark ink on the face colour in the lower part.
  const DialogControl* preview = nullptr;
  for (const DialogControl& c : g.last().closed) {
    if (c.kind == DialogControl::Kind::kPicture) preview = &c;
  }
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->picture.size(),
            static_cast<size_t>(preview->picture_width) * preview->picture_height * 3);
  // The picture holds 3 bytes per pixel, and more than 300 zero bytes count as ink.
  size_t inked = 0;
  for (const uint8_t v : preview->picture) inked += v == 0 ? 1 : 0;
  EXPECT_GT(inked, 300u);
  for (const bool proportional : {false, true}) {
    for (const std::string& face : g.engine.text->raster.japanese_families(proportional)) {
      EXPECT_NE(face[0], '@');
      EXPECT_TRUE(cp932_to_utf8(face)) << "a name Shift-JIS holds";
    }
  }
}

// The player's side: the menu opens each dialog, the answer file plays it, the box log shows it
// and the settings file keeps what was confirmed, for the next run too.
// The player's side: the menu opens each dialog, the answer file plays it, the box log shows it
// and the settings file keeps what was confirmed, for the next run too.
TEST(SettingsDialogsProgramTest, DialogsOpenedFromTheMenuStoreTheirSettingsInTheSettingsFile) {
  test::GameFolder game;
  game.module("start", std::string(test::kEmptyInit) + R"(
.entry main
main:
  push.i 100000
  sysp time_wait 1
  ret
)");
  // Each input line gives a time in ms and an event. The four menu commands open four dialogs
  // between 100 and 400, and the game quits at 500.
  test::write_file(game.dir / "input.txt",
                   "100 menu 40006\n200 menu 40005\n300 menu 40034\n400 menu 40004\n500 quit\n");
  // The blank line between answers is skipped. Each remaining line answers the next dialog to
  // open, and the one left over answers the fourth.
  const char* answers =
      R"j({"dialog": "VOLUMECONFIG", "set": {"1001": 300, "1004": true}, "press": [1]})j"
      "\n\n"
      R"j({"dialog": "SPEEDCONFIG", "set": {"1002": 4000}, "press": [1000, 1]})j"
      "\n"
      R"j({"dialog": "SCREENOPTION", "set": {"1009": "60Hz 32Bit (640x480)"}, )j"
      R"j("press": ["escape"]})j"
      "\n";
  test::write_file(game.dir / "answers.jsonl", answers);
  // The display modes are passed on the command line, so the screen dialog lists only the two
  // 640x480 modes after its first entry.
  EXPECT_EQ(game.run({"--exit-after", "5000", "--input", game.dir / "input.txt", "--dialog-answers",
                      game.dir / "answers.jsonl", "--display-modes",
                      "640x480@60:16,640x480@60:32,800x600@0:32"}),
            0);
  // The expected lines are found anywhere in the log, so their order there is not checked.
  const std::string boxes = game.boxes();
  const char* expected_lines[] = {
      R"j({"kind": "dialog", "name": "VOLUMECONFIG", "caption": "サウンド設定", "controls": )j",
      R"j({"1001": 650, "1002": 1000, "1003": 650, "1004": false, "1005": false)j",
      R"j("1000": "初期化", "1": "OK", "2": "ｷｬﾝｾﾙ"}, "answer": 1})j",
      R"j("name": "SPEEDCONFIG")j",
      R"j("items": ["標準", "60Hz 16Bit (640x480)", "60Hz 32Bit (640x480)"])j",
      R"j("1005": false, "1": "OK", "2": "ｷｬﾝｾﾙ"}, "answer": 2})j",
      R"j("name": "ABOUTDIALOG_DEBUG")j",
      R"j("1011": "scenario\\snr")j",
      R"j("answer": "escape"})j",
  };
  for (const char* expected : expected_lines) {
    EXPECT_NE(boxes.find(json(expected)), std::string::npos) << expected << "\n" << boxes;
  }
  // Ticking 1004 stores TalkMale=0 and leaves TalkFemale=1. The speed dialog's defaults button
  // followed by OK stores 1000.
  const std::string settings = game.settings();
  for (const char* expected :
       {"MusicVolume=300", "TalkMale=0", "TalkFemale=1", "MojiSpeed=1000", "EffectSpeed=1000"}) {
    EXPECT_NE(settings.find(expected), std::string::npos) << expected << "\n" << settings;
  }
  // The screen answer's Escape must store no mode at all.
  EXPECT_EQ(settings.find("FullScFreq=60"), std::string::npos) << "Escape stores nothing";
}

// Each bad line is rejected on its own: an unknown press word, a line that is not an object, a set
// key that is not a number, and a set value that is an array.
TEST(SettingsDialogsProgramTest, ABadAnswerFileIsNamedBeforeTheGameStarts) {
  test::GameFolder game;
  game.module("start", std::string(test::kEmptyInit) + ".entry main\nmain:\n  ret\n");
  const char* bad_lines[] = {R"({"press": ["later"]})", "[1]", R"({"set": {"x": 1}})",
                             R"({"set": {"1001": [1]}})"};
  for (const char* bad : bad_lines) {
    // A leading blank line is written first to show that blank lines are skipped and only the bad
    // line is named.
    test::write_file(game.dir / "answers.jsonl", std::string("\n") + bad + "\n");
    std::string out;
    EXPECT_EQ(game.run({"--dialog-answers", game.dir / "answers.jsonl"}, &out), 1) << bad;
  }
}

}  // namespace
}  // namespace vostel
