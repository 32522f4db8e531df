// An engine on the headless platform over a game folder made by the test.
#pragma once

#include <string>

#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "support/temp_dir.h"

namespace vostel::test {

struct TestEngine {
  explicit TestEngine(const std::string& game_dir, HeadlessOptions options = {})
      : platform(std::move(options)), engine(platform, game_dir) {}
  HeadlessPlatform platform;
  Engine engine;
};

// Bytes as a string literal helper: bytes({0x95, 0x5C}).
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace vostel::test
