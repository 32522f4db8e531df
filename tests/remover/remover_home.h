// A user of the removal program made up for one test: a temporary home with its XDG folders (the
// menu, the desktop named by user-dirs.dirs, the settings below the config folder, a private
// runtime folder for the lock), set in the environment for the test's lifetime, and runs of the
// real remover binary with its exit code, standard output and standard error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vostel::test {

struct RemoverRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs a program with arguments (no shell), collecting both output streams.
RemoverRun run_capturing(const std::string& program, const std::vector<std::string>& args);

class RemoverHome {
 public:
  RemoverHome();

  std::string home() const { return dir / "home"; }
  std::string desktop() const { return dir / "home/Schreibtisch"; }
  std::string applications() const { return dir / "home/.local/share/applications"; }
  std::string settings() const { return dir / "home/.config/vostel/registry/Software"; }
  std::string ini_folder() const { return dir / "home/.config/vostel/ini"; }
  std::string runtime() const { return dir / "run"; }
  // A game folder below the home; `env` (UTF-8) is written as its install.env in Shift-JIS, with
  // a 40 x 30 picture in kPictureBgr beside it.
  std::string game(std::string_view relative, std::string_view env) const;
  static constexpr uint8_t kPictureBgr[3] = {0x20, 0x80, 0xE0};

  // remover with `args`; the box log goes to boxes.jsonl below the temporary folder.
  RemoverRun run(const std::vector<std::string>& args) const;
  // remover --headless --box-log … `args`.
  RemoverRun headless(const std::vector<std::string>& args) const;
  // The box log's lines so far, parsed.
  std::vector<nlohmann::json> log() const;
  std::string box_log() const { return dir / "boxes.jsonl"; }

  TempDir dir;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// A plain RCT picture holding `bgr` (width * height pixels), stored with literal runs only.
std::string rct_file(uint32_t width, uint32_t height, std::string_view bgr);
// The same picture in one colour.
std::string rct_filled(uint32_t width, uint32_t height, uint8_t blue, uint8_t green, uint8_t red);

}  // namespace vostel::test
