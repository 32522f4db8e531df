// A game folder for runs of the real program: an environment file and modules assembled from
// vasm text, written below a temporary folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vostel::test {

// The $init@GLOBAL function a start module must have, doing nothing: without it every run
// reports its absence.
inline constexpr const char* kEmptyInit = ".function $init@GLOBAL\n  push.i 0\n  ret\n";

struct GameFolder {
  // `environment` is UTF-8 text; it is stored in Shift-JIS as data\VOSTEL.BMP.
  explicit GameFolder(std::string_view environment = "TITLEBAR vostel|test\n");
  // scenario\NAME.mjo from vasm text (the test fails on an assembly error).
  void module(const std::string& name, std::string_view source);
  // Runs vostel headless with the virtual clock on the folder; the exit code. Boxes go to
  // boxes.jsonl, standard output to `out`.
  int run(std::vector<std::string> extra_args = {}, std::string* out = nullptr);
  // Starts the same run in the background (real clock unless `extra_args` ask for the virtual
  // one; in a window when not `headless`); the child's pid, to be waited for with finish().
  pid_t start(std::vector<std::string> extra_args = {}, bool headless = true);
  static int finish(pid_t pid);
  // Waits (up to 20 s) until a run has taken the game's lock and marked itself as running in
  // the settings; false when it never did.
  bool wait_until_running() const;
  std::string log() const;  // debugout.log, as UTF-8
  // The debug log without its time stamps, which the clock makes differ between runs: one text
  // a line.
  std::string log_texts() const;
  std::string boxes() const;  // boxes.jsonl
  // The settings file the runs wrote (each game folder has its own settings root), as UTF-8.
  std::string settings() const;

  TempDir dir;
  // Environment variables set for run() (the user's $VISUAL and $EDITOR are always removed).
  std::vector<std::pair<std::string, std::string>> environment;

 private:
  // The program's arguments after its name: the box log, `extra_args`, the folder.
  std::vector<std::string> arguments(std::vector<std::string> extra_args, bool headless) const;
};

}  // namespace vostel::test
