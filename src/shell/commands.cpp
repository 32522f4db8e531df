/*
 * Turns the main window's key presses and menu choices into engine actions. command_key separates
 * Alt combinations from plain function keys. menu_command first drops items the menu lacks or
 * greys, maps the difficulty and game speed ranges by offset, and handles the rest in a switch.
 * Save, load and configuration reach the scripts as system requests, while skip modes, the backlog
 * key and screen switching act directly. The quit and title questions ask through a box before
 * acting.
 */
#include "shell/commands.h"

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/sjis.h"
#include "graphics/engine_screen.h"
#include "movie/engine_movie.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/engine_dialogs.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace vostel {
namespace {

constexpr int32_t kVkReturn = 0x0D;
constexpr int32_t kVkF1 = 0x70;
constexpr uint32_t kScreenSwitchGapMs = 1500;

// The function keys are consecutive key codes counted from F1, so f_key(12) is 0x70 + 11 = 0x7B.
int32_t f_key(int32_t n) { return kVkF1 + n - 1; }

bool tova_menu(Engine& engine) { return env_int(engine, EnvKey::kTovaMenu) != 0; }
bool no_config(Engine& engine) { return env_int(engine, EnvKey::kNoConfig) != 0; }
// NoSaveAs and LoadSaveDisable count only when they are exactly 1, while the two values above
// count for any non-zero value.
bool no_save_as(Engine& engine) { return env_int(engine, EnvKey::kNoSaveAs) == 1; }
// The save and load items are greyed by the environment: their keys do nothing either.
bool load_save_disabled(Engine& engine) { return env_int(engine, EnvKey::kLoadSaveDisable) == 1; }

SystemRequests& requests(Engine& engine) { return engine.window->requests; }

void post_unless_current(Engine& engine, int32_t request) {
  // The request is not posted again while it is the current one, so pressing twice during it posts
  // it once.
  if (requests(engine).current != request) post_system_request(engine, request);
}

// The skip items and keys press the middle button, so that a wait for it ends, then switch.
void skip_command(Engine& engine, int32_t mode) {
  MainWindow& window = *engine.window;
  EngineSkip skip(engine);
  // The click goes through the same input logic as a real middle press, stamped with the current
  // frame time.
  input_button_click(window.input, InputButton::kMiddle, engine.interp.frame_time, skip);
  set_skip_mode(engine, mode);
}

// The game's backlog opens on Page Up.
void backlog_command(Engine& engine) {
  MainWindow& window = *engine.window;
  EngineSkip skip(engine);
  input_key(window.input, kSlotPageUp, true, engine.interp.frame_time, skip);
  // A down and an up at the same frame time make one full press of the Page Up slot.
  input_key(window.input, kSlotPageUp, false, engine.interp.frame_time, skip);
}

void switch_screen(Engine& engine) {
  MainWindow& window = *engine.window;
  const uint32_t now = engine.platform.now_ms();
  // A held key repeats; the screen switches once per press, not at the key's repeat rate.
  if (window.screen_switched && now - window.screen_switched_at < kScreenSwitchGapMs) return;
  window.screen_switched = true;
  window.screen_switched_at = now;
  screen_full_set(engine, !screen_is_full(engine));
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sjis_equal_nocase(text.substr(0, prefix.size()), prefix);
}

void function_key(Engine& engine, int32_t key) {
  if (key == f_key(1)) {
    if (menu_contains(engine.window->menu, kCmdHelp)) open_help(engine);
  } else if (key == f_key(2)) {
    // F2 needs the environment to allow save and load and the scripts to allow saving now; F3
    // needs only the first.
    if (!load_save_disabled(engine) && requests(engine).save_allowed) {
      post_unless_current(engine, kRequestSave);
    }
  } else if (key == f_key(3)) {
    if (!load_save_disabled(engine)) post_unless_current(engine, kRequestLoad);
  } else if (key == f_key(4)) {
    switch_screen(engine);
  } else if (key == f_key(5)) {
    screen_capture(engine);
  } else if (key == f_key(6)) {
    // F6, F7 and F8 use the same mode numbers as the menu's auto play (3), read skip (2) and
    // forced skip (4) items; F8 uses mode 4 only without the kTovaMenu value.
    skip_command(engine, 3);
  } else if (key == f_key(7)) {
    skip_command(engine, 2);
  } else if (key == f_key(8)) {
    if (tova_menu(engine)) {
      backlog_command(engine);
    } else {
      skip_command(engine, 4);
    }
  } else if (key == f_key(9)) {
    if (no_config(engine)) post_unless_current(engine, kRequestConfig);
  } else if (key == f_key(11)) {
    open_script_position(engine);
  } else if (key == f_key(12)) {
    post_unless_current(engine, kRequestF12);
  }
}

void alt_key(Engine& engine, int32_t key) {
  // The named save and load exist only when kTovaMenu is 0, NoSaveAs is not 1 and save and load
  // are enabled. Unlike plain F2 and F3, they are posted even when already current.
  const bool named = !tova_menu(engine) && !no_save_as(engine) && !load_save_disabled(engine);
  if (key == f_key(2)) {
    if (named && requests(engine).save_allowed) post_system_request(engine, kRequestSaveAs);
  } else if (key == f_key(3)) {
    if (named) post_system_request(engine, kRequestLoadAs);
  } else if (key == f_key(4)) {
    quit_question(engine);
  } else if (key == kVkReturn) {
    switch_screen(engine);
  }
}

}  // namespace

void command_key(Engine& engine, const Event& key) {
  if (key.alt) {
    alt_key(engine, key.key);
  } else {
    function_key(engine, key.key);
  }
}

void menu_command(Engine& engine, int32_t command) {
  if (!menu_command_available(engine, command)) return;
  Settings& settings = *engine.settings;
  // Difficulty items are consecutive ids, and the offset from kCmdDifficulty0 becomes the setting,
  // so kCmdDifficulty0 + 2 sets nanido to 2. Game speed works the same way.
  if (command >= kCmdDifficulty0 && command < kCmdDifficulty0 + kDifficultyCount) {
    settings.nanido = command - kCmdDifficulty0;
    return;
  }
  if (command >= kCmdGameSpeed0 && command < kCmdGameSpeed0 + kGameSpeedCount) {
    settings.game_speed = command - kCmdGameSpeed0;
    return;
  }
  switch (command) {
    case kCmdQuit:
      quit_question(engine);
      break;
    case kCmdFullScreen:
      screen_full_set(engine, true);
      break;
    case kCmdWindow:
      screen_full_set(engine, false);
      break;
    case kCmdCapture:
      screen_capture(engine);
      break;
    case kCmdForcedSkip:
      skip_command(engine, 4);
      break;
    case kCmdSave:
      post_unless_current(engine, kRequestSave);
      break;
    case kCmdLoad:
      post_unless_current(engine, kRequestLoad);
      break;
    case kCmdSaveAs:
      post_system_request(engine, kRequestSaveAs);
      break;
    case kCmdLoadAs:
      post_system_request(engine, kRequestLoadAs);
      break;
    case kCmdReadSkip:
      skip_command(engine, 2);
      break;
    case kCmdAutoPlay:
      skip_command(engine, 3);
      break;
    case kCmdBacklog:
      backlog_command(engine);
      break;
    case kCmdTitle:
      title_question(engine);
      break;
    case kCmdHelp:
      open_help(engine);
      break;
    case kCmdConfig:
      post_unless_current(engine, kRequestConfig);
      break;
    case kCmdAbout:
      about_dialog(engine);
      break;
    case kCmdSpeedDialog:
      speed_dialog(engine);
      break;
    case kCmdSoundDialog:
      sound_dialog(engine);
      break;
    case kCmdScreenOptions:
      screen_dialog(engine);
      // The window takes the topmost setting as it stands once the dialog returns.
      engine.platform.window_set_topmost(engine.settings->topmost != 0);
      break;
    default:
      break;
  }
}

void quit_question(Engine& engine) {
  // Stored before asking, so that a run killed while the question is open counts as ended well.
  settings_store_end(engine, engine.settings->win_x, engine.settings->win_y);
  if (question_box(engine, sjis("終了してよろしいですか？"))) orderly_end(engine, 0);
  settings_set_string(engine, "AbnormalTerminateFlg", "1");
  settings_set_string(engine, "WinStat", "0");
}

void title_question(Engine& engine) {
  if (question_box(engine, sjis("タイトルに戻ります。よろしいですか？"))) {
    // Any playing movie is closed before the flag is set; the interpreter is left to act on
    // return_to_title.
    movie_close(engine);
    engine.interp.return_to_title = true;
  }
}

void open_help(Engine& engine) {
  screen_full_set(engine, false);
  open_outside(engine, env_string(engine, EnvKey::kHelpFile));
}

bool open_outside(Engine& engine, std::string_view target) {
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (starts_with_nocase(target, scheme)) {
      // URLs go to the desktop as UTF-8, converted from Shift-JIS; characters that cannot be
      // converted are lost.
      return engine.platform.open_with_desktop(cp932_to_utf8_lossy(target));
    }
  }
  // Anything else must name a file of the game: never a program, a folder or a path outside.
  const std::optional<std::string> path = host_find(engine.sources->game_dir, target);
  // host_find places the name inside the game folder. No match, or a match that is not a regular
  // file, returns false without starting anything.
  if (!path || !host_is_file(*path)) return false;
  return engine.platform.open_with_desktop(*path);
}

}  // namespace vostel
