// The function keys, the menu commands and the menu's state, on an engine fed window events
// directly: which request each posts under which environment, what the menu shows.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/engine_screen.h"
#include "persist/settings.h"
#include "platform/headless/headless_platform.h"
#include "resource/environment.h"
#include "script/skip.h"
#include "shell/engine.h"
#include "shell/lifecycle.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

namespace vostel {
namespace {

// The other function keys are written as offsets from kF1, so kF1 + 1 is F2, kF1 + 7 is F8, kF1 +
// 8 is F9 and kF1 + 11 is F12.
constexpr int32_t kF1 = 0x70;

// Only type, key and alt are set; alt gives the Alt-held variant, and Alt+F2 and Alt+F3 post
// requests of their own.
Event key(int32_t vk, bool alt = false) {
  Event e;
  e.type = EventType::kKeyDown;
  e.key = vk;
  e.alt = alt;
  return e;
}

// Only type and command are set.
Event menu(int32_t command) {
  Event e;
  e.type = EventType::kMenuCommand;
  e.command = command;
  return e;
}

// dir and platform are declared before engine, so both are built when the initialiser hands them
// to Engine. The environment text is loaded before the main window opens, so the window and its
// menu open under that environment.
struct Game {
  explicit Game(const std::string& environment) : engine(platform, dir.path()) {
    env_load_text(engine, environment);
    main_window_open(engine);
  }
  test::TempDir dir;
  HeadlessPlatform platform;
  Engine engine;
};

// Each case builds a fresh Game, so no request, lock or environment carries over from one case to
// the next.
TEST(CommandsTest, KeysAndItemsPostTheirRequestOnlyWhenTheyMay) {
  struct Case {
    const char* environment;
    Event event;
    bool save_allowed;
    bool locked;
    int32_t current;  // the request still current from before
    int32_t posted;
  };
  // F2 and the save item post 3 only when saving is allowed, input is unlocked, 3 is not still
  // current and LOADSAVEDISABLE is not 1. F3 posts 1 unless LOADSAVEDISABLE is 1; LOADSAVEDISABLE
  // 2 still lets it through. Alt+F2 posts 4 and Alt+F3 posts 2, and NOSAVEAS 1 or TOVAMENU 1 stops
  // both. F9 posts 99 only under NOCONFIG 1, and F12 posts 98 unless input is locked. In every
  // case where the same request is already current, nothing is posted.
  const Case cases[] = {
      {"", key(kF1 + 1), true, false, 0, 3},
      {"", key(kF1 + 1), false, false, 0, 0},
      {"", key(kF1 + 1), true, true, 0, 0},
      {"", key(kF1 + 1), true, false, 3, 0},
      {"LOADSAVEDISABLE 1", key(kF1 + 1), true, false, 0, 0},
      {"", key(kF1 + 2), false, false, 0, 1},
      {"", key(kF1 + 2), false, false, 1, 0},
      {"LOADSAVEDISABLE 1", key(kF1 + 2), false, false, 0, 0},
      {"LOADSAVEDISABLE 2", key(kF1 + 2), false, false, 0, 1},
      {"", key(kF1 + 1, true), true, false, 0, 4},
      {"", key(kF1 + 1, true), false, false, 0, 0},
      {"NOSAVEAS 1", key(kF1 + 1, true), true, false, 0, 0},
      {"NOSAVEAS 2", key(kF1 + 1, true), true, false, 0, 4},
      {"TOVAMENU 1", key(kF1 + 1, true), true, false, 0, 0},
      {"", key(kF1 + 2, true), false, false, 0, 2},
      {"NOSAVEAS 1", key(kF1 + 2, true), false, false, 0, 0},
      {"TOVAMENU 1", key(kF1 + 2, true), false, false, 0, 0},
      {"", key(kF1 + 8), false, false, 0, 0},
      {"NOCONFIG 1", key(kF1 + 8), false, false, 0, 99},
      {"NOCONFIG 1", key(kF1 + 8), false, false, 99, 0},
      {"", key(kF1 + 11), false, false, 0, 98},
      {"", key(kF1 + 11), false, false, 98, 0},
      {"", key(kF1 + 11), false, true, 0, 0},
      {"", menu(kCmdSave), true, false, 0, 3},
      {"", menu(kCmdSave), false, false, 0, 0},
      {"", menu(kCmdSave), true, true, 0, 0},
      {"", menu(kCmdLoad), false, false, 0, 1},
      {"LOADSAVEDISABLE 1", menu(kCmdLoad), false, false, 0, 0},
      {"", menu(kCmdSaveAs), true, false, 0, 4},
      {"NOSAVEAS 1", menu(kCmdSaveAs), true, false, 0, 0},
      {"", menu(kCmdConfig), false, false, 0, 0},  // not in this menu
      {"NOCONFIG 1", menu(kCmdConfig), false, false, 0, 99},
      {"TOVAMENU 1\nNOCONFIG 1", menu(kCmdConfig), false, false, 0, 0},
  };
  // The case's state is written straight into the window before its one event is delivered;
  // pending then holds what that event posted, or 0 for nothing.
  for (const Case& c : cases) {
    Game game(c.environment);
    MainWindow& window = *game.engine.window;
    window.requests.save_allowed = c.save_allowed;
    window.requests.current = c.current;
    window.input.locked = c.locked;
    window_event(game.engine, c.event);
    EXPECT_EQ(window.requests.pending, c.posted)
        << "'" << c.environment << "' key " << c.event.key << " alt " << c.event.alt << " menu "
        << c.event.command;
  }
}

// F6, F7, F8 and the matching items each set one mode and press the middle slot. Under TOVAMENU 1,
// F8 and the backlog item press page up instead and set no mode.
TEST(CommandsTest, SkipKeysPressTheMiddleButtonAndSwitchModes) {
  struct Case {
    const char* environment;
    Event event;
    bool skip_all, skip_read, auto_mode;
    int32_t pressed;  // the slot pressed
  };
  const Case cases[] = {
      {"", key(kF1 + 5), false, false, true, kSlotMiddle},
      {"", key(kF1 + 6), false, true, false, kSlotMiddle},
      {"", key(kF1 + 7), true, false, false, kSlotMiddle},
      {"TOVAMENU 1", key(kF1 + 7), false, false, false, kSlotPageUp},
      {"", menu(kCmdAutoPlay), false, false, true, kSlotMiddle},
      {"", menu(kCmdReadSkip), false, true, false, kSlotMiddle},
      {"", menu(kCmdForcedSkip), true, false, false, kSlotMiddle},
      {"TOVAMENU 1", menu(kCmdBacklog), false, false, false, kSlotPageUp},
      {"", menu(kCmdBacklog), false, false, false, 0},  // not in this menu
  };
  for (const Case& c : cases) {
    Game game(c.environment);
    // The same 5000 is passed to input_take_press below, so the press is looked for at the frame
    // time it was made in.
    game.engine.interp.frame_time = 5000;
    window_event(game.engine, c.event);
    const SkipState& s = *game.engine.skip;
    EXPECT_EQ(s.skip_all, c.skip_all) << c.environment << " " << c.event.key << c.event.command;
    EXPECT_EQ(s.skip_read, c.skip_read) << c.environment << " " << c.event.key << c.event.command;
    EXPECT_EQ(s.auto_mode, c.auto_mode) << c.environment << " " << c.event.key << c.event.command;
    Input& input = game.engine.window->input;
    // The snapshot is taken before any press is asked for, as a frame would do it.
    input_snapshot(input);
    // Both slots are checked in every case, so a key that presses the middle slot is also shown
    // not to press page up, and the reverse. A pressed value of 0 expects neither slot.
    for (const int32_t slot : {kSlotMiddle, kSlotPageUp}) {
      EXPECT_EQ(input_take_press(input, slot, 5000) != 0, slot == c.pressed)
          << c.environment << " " << c.event.key << c.event.command << " slot " << slot;
      // A press with no later release would leave the slot down; the event must press and release
      // it at once.
      EXPECT_FALSE(input_down(input, slot));  // pressed and released at once
    }
  }
}

// Searches depth first. An item with children or with an empty label never matches, so only a
// labelled leaf is returned. The result is nullptr when no such item carries the command, which
// the tests use to show an item was left out of the menu.
const MenuItem* find(const std::vector<MenuItem>& items, int32_t command) {
  for (const MenuItem& item : items) {
    if (item.children.empty() && !item.label.empty() && item.command == command) return &item;
    if (const MenuItem* found = find(item.children, command)) return found;
  }
  return nullptr;
}

// HELP_FILE none and NOSAVEAS 1 remove their items from the bar, while LOADSAVEDISABLE 1 keeps
// load in the bar but greyed.
TEST(CommandsTest, TheMenuShowsTheStateOfTheGame) {
  Game game("LOADSAVEDISABLE 1\nHELP_FILE none\nNOSAVEAS 1\n");
  const std::vector<MenuItem>& bar = game.platform.menu();
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar[0].label, "ファイル/設定(&F)");
  EXPECT_EQ(find(bar, kCmdHelp), nullptr);
  EXPECT_EQ(find(bar, kCmdSaveAs), nullptr);
  EXPECT_EQ(find(bar, kCmdLoadAs), nullptr);
  ASSERT_NE(find(bar, kCmdAbout), nullptr);
  EXPECT_TRUE(find(bar, kCmdWindow)->checked);
  EXPECT_FALSE(find(bar, kCmdLoad)->enabled);
  // Saving allowed and full screen: the refresh follows, LOADSAVEDISABLE still greys.
  game.engine.window->requests.save_allowed = true;
  // menu_refresh runs before the bar is read again, so the checks below see both the full-screen
  // switch and the save_allowed change.
  screen_full_set(game.engine, true);
  menu_refresh(game.engine);
  EXPECT_TRUE(find(game.platform.menu(), kCmdFullScreen)->checked);
  EXPECT_FALSE(find(game.platform.menu(), kCmdWindow)->checked);
  EXPECT_FALSE(find(game.platform.menu(), kCmdSave)->enabled);
  EXPECT_FALSE(find(game.platform.menu(), kCmdLoad)->enabled);
  // F1 does nothing when the help item is gone.
  window_event(game.engine, key(kF1));
  EXPECT_TRUE(game.platform.launches().empty());
  EXPECT_TRUE(game.platform.fullscreen());

  Game saving("");
  saving.engine.window->requests.save_allowed = true;
  menu_refresh(saving.engine);
  EXPECT_TRUE(find(saving.platform.menu(), kCmdSave)->enabled);
  // Locking input greys Save but not Save As.
  input_lock(saving.engine);
  EXPECT_FALSE(find(saving.platform.menu(), kCmdSave)->enabled);
  EXPECT_TRUE(find(saving.platform.menu(), kCmdSaveAs)->enabled);
  // A new pass: saving is off again and the save item greyed.
  pass_reset(saving.engine);
  EXPECT_FALSE(find(saving.platform.menu(), kCmdSaveAs)->enabled);
}

// Difficulty and speed items are numbered from kCmdDifficulty0 and kCmdGameSpeed0. Choosing offset
// 3 stores 3 in nanido, and offset 2 stores 2 in game_speed.
TEST(CommandsTest, MahjongOptionsAreCheckedAndKept) {
  Game game("TOVAMENU 1\n");
  window_event(game.engine, menu(kCmdDifficulty0 + 3));
  window_event(game.engine, menu(kCmdGameSpeed0 + 2));
  EXPECT_EQ(game.engine.settings->nanido, 3);
  EXPECT_EQ(game.engine.settings->game_speed, 2);
  menu_refresh(game.engine);
  EXPECT_TRUE(find(game.platform.menu(), kCmdDifficulty0 + 3)->checked);
  EXPECT_FALSE(find(game.platform.menu(), kCmdDifficulty0)->checked);
  EXPECT_TRUE(find(game.platform.menu(), kCmdGameSpeed0 + 2)->checked);
  // Not in the other menus.
  Game plain("");
  window_event(plain.engine, menu(kCmdDifficulty0 + 3));
  EXPECT_EQ(plain.engine.settings->nanido, 0);
}

// All four request fields are set away from their reset values first, so each expectation proves
// that pass_reset cleared it.
TEST(CommandsTest, PassResetClearsRequestsAndTheBlock) {
  Game game("");
  SystemRequests& r = game.engine.window->requests;
  r.pending = 1;
  r.current = 3;
  r.blocked = true;
  r.save_allowed = true;
  pass_reset(game.engine);
  EXPECT_EQ(r.pending, 0);
  EXPECT_EQ(r.current, 0);
  EXPECT_FALSE(r.blocked);
  EXPECT_FALSE(r.save_allowed);
}

// The cursor is hidden twice but released only once. Hiding is therefore not counted, and one
// release brings the arrow back.
TEST(CommandsTest, TheCursorIsHiddenOnceAndComesBackAtTheEnd) {
  Game game("");
  EXPECT_TRUE(cursor_is_shown(game.engine));
  cursor_hide(game.engine);
  cursor_hide(game.engine);
  EXPECT_FALSE(cursor_is_shown(game.engine));
  EXPECT_EQ(game.platform.cursor(), CursorShape::kHidden);
  input_lock(game.engine);
  // The release also undoes the input_lock above.
  main_window_release(game.engine);
  EXPECT_TRUE(cursor_is_shown(game.engine));
  EXPECT_EQ(game.platform.cursor(), CursorShape::kArrow);
  EXPECT_FALSE(game.engine.window->input.locked);
}

// With drop_mode 0 a drop is ignored. With 2, only the first file is kept, and src_folder becomes
// its folder with the trailing slash.
TEST(CommandsTest, DroppedFilesAndToolMessages) {
  Game game("");
  MainWindow& window = *game.engine.window;
  Event drop;
  drop.type = EventType::kDropFiles;
  drop.files = {"/src/game/snr/first.txt", "/src/game/snr/second.txt"};
  window_event(game.engine, drop);
  EXPECT_EQ(window.dropped_name, "");  // no script accepts drops
  // This sets drop_mode as a script would.
  window.drop_mode = 2;
  window_event(game.engine, drop);
  EXPECT_EQ(window.dropped_name, "/src/game/snr/first.txt");
  EXPECT_EQ(game.engine.settings->src_folder, "/src/game/snr/");
  Event tool;
  tool.type = EventType::kToolMessage;
  tool.command = kToolRestart;
  window_event(game.engine, tool);
  EXPECT_TRUE(game.engine.interp.return_to_title);
  // kToolRestart sets return_to_title only while a dropped name is held: after kToolForgetDrop
  // clears the name, the same message leaves it false.
  game.engine.interp.return_to_title = false;
  tool.command = kToolForgetDrop;
  window_event(game.engine, tool);
  EXPECT_EQ(window.dropped_name, "");
  tool.command = kToolRestart;
  window_event(game.engine, tool);
  EXPECT_FALSE(game.engine.interp.return_to_title);
}

}  // namespace
}  // namespace vostel
