// The command line of remover.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace vostel {

struct RemoverOptions {
  std::string game_dir;  // empty: the folder that holds the program
  bool install = false;
  bool headless = false;
  enum class Answer { kRemove, kCancel, kReadme } answer = Answer::kCancel;
  bool confirm_ok = true;
  bool delete_saves = false;
  ErrorPolicy on_error;
  std::string box_log;
  std::string screenshot;
  bool help = false;
};

// Parses the arguments (without the program name); nullopt with a message on a bad command line.
std::optional<RemoverOptions> parse_remover_options(const std::vector<std::string>& args,
                                                    std::string* error);

extern const char* const kRemoverHelp;

}  // namespace vostel
