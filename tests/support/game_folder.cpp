#include "support/game_folder.h"

#include "common/encoding.h"
#include "support/script_test.h"

namespace vostel::test {

GameFolder::GameFolder(std::string_view environment) {
  write_file(dir / "data/VOSTEL.BMP", utf8_to_cp932_lossy(environment));
}

void GameFolder::module(const std::string& name, std::string_view source) {
  write_file(dir / ("scenario/" + name + ".mjo"), ScriptGame::assemble(source));
}

int GameFolder::run(std::vector<std::string> extra_args, std::string* out) {
  std::vector<std::string> args{"--headless", "--virtual-clock", "--box-log", dir / "boxes.jsonl"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.push_back(dir.path());
  return run_program(VOSTEL_BINARY, args, out);
}

std::string GameFolder::log() const {
  return cp932_to_utf8_lossy(read_file(dir / "debugout.log"));
}

std::string GameFolder::boxes() const { return read_file(dir / "boxes.jsonl"); }

}  // namespace vostel::test
