// The command line of vostel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace vostel {

struct Options {
  std::string game_dir = ".";
  bool headless = false;
  bool virtual_clock = false;
  std::string input_file;
  ErrorPolicy on_error;
  std::vector<BoxAnswer> box_answers;
  std::string box_log;
  std::string dialog_answers;  // --dialog-answers FILE
  std::string audio_out;
  std::string frames_dir;
  std::vector<DisplayMode> display_modes;  // --display-modes
  std::optional<uint32_t> exit_after_ms;
  bool fullscreen = false;
  ScaleMode scale = ScaleMode::kFit;
  bool mute = false;
  std::string save_dir;
  bool text_log = false;
  std::string debug_arg;  // the "/DEBUG:<n>" argument as given
  bool help = false;
};

// Parses the arguments (without the program name). nullopt with a message on a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error);

extern const char* const kHelpText;

}  // namespace vostel
