// The engine's own dialogs as templates: their controls in dialog units, known by the ids the
// dialogs have always had, with their captions and labels (UTF-8, as the platform shows them).
// The engine fills in the values when a dialog opens (shell/engine_dialogs.h); what is here
// takes no Engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vostel {

// The engine's version, as the about box shows it with Control held.
inline constexpr const char* kEngineVersion = "1.0";

// Control ids shared by the templates.
enum DialogId : int32_t {
  kIdOk = 1,
  kIdCancel = kDialogCancel,
  kIdDefaults = 1000,  // "初期化"
  kIdTrack1 = 1001,
  kIdTrack2 = 1002,
  kIdTrack3 = 1003,
  kIdCheck1004 = 1004,
  kIdCheck1005 = 1005,
  kIdCheck1006 = 1006,
  kIdAboutText = 1007,
  kIdCheck1008 = 1008,
  kIdList = 1009,
  kIdEditor = 1010,
  kIdSourceFolder = 1011,
  kIdLink = 1012,
};

// "VOLUMECONFIG": music, voice and sound track bars, the four switches (ticked is OFF). With
// `gender_free` box 1004 is left out and box 1005 is the one voice switch.
DialogDesc volume_config_template(bool gender_free);
// "SPEEDCONFIG": effect, text and auto speed track bars.
DialogDesc speed_config_template();
// "SCREENOPTION": the full-screen mode list and the always-on-top box.
DialogDesc screen_option_template();
// "SELFONT": the face list over a preview picture (the one control of kind kPicture).
DialogDesc select_font_template();
// "ABOUTDIALOG", or "ABOUTDIALOG_DEBUG" with the developer settings.
DialogDesc about_template(bool debug);

// Where the font preview's two lines are written, in the dialog's client pixels.
inline constexpr int32_t kPreviewTextX = 15;
inline constexpr int32_t kPreviewNameY = 60;
inline constexpr int32_t kPreviewSampleY = 90;

// One entry of the screen options' mode list.
struct ScreenModeEntry {
  std::string label;  // UTF-8
  int32_t rate = 0;
  int32_t bits = 0;
};

// "標準" first, then each mode of the client size in 16, 24 or 32 bits, in the display's order:
// "60Hz 32Bit (640x480)", or "32Bit (640x480)" when the rate is not known.
std::vector<ScreenModeEntry> screen_mode_entries(const std::vector<DisplayMode>& modes,
                                                 int32_t width, int32_t height);
// The entry with this rate and depth; 0 ("標準") when none has them.
int32_t screen_mode_index(const std::vector<ScreenModeEntry>& entries, int32_t rate, int32_t bits);

}  // namespace vostel
