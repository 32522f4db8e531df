// A script host for tests: the shell's own, with test code run where a test watches. Each
// member left empty keeps the shell's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "shell/engine.h"
#include "shell/shell_host.h"

namespace vostel::test {

class TestHost : public ShellHost {
 public:
  // Run before the shell's own step.
  std::function<void(Engine&)> on_error_box;
  std::function<void(Engine&)> on_exit;
  // Answer instead of the shell.
  std::function<bool(Engine&, int32_t slot)> input_down_answer;

  void before_error_box(Engine& engine) override {
    if (on_error_box) on_error_box(engine);
    ShellHost::before_error_box(engine);
  }
  void at_exit(Engine& engine) override {
    if (on_exit) on_exit(engine);
    ShellHost::at_exit(engine);
  }
  bool input_down(Engine& engine, int32_t slot) override {
    return input_down_answer ? input_down_answer(engine, slot)
                             : ShellHost::input_down(engine, slot);
  }
};

// Puts a TestHost into the engine; it stays the engine's until the engine ends.
inline TestHost& test_host(Engine& engine) {
  auto host = std::make_unique<TestHost>();
  TestHost& out = *host;
  engine.host = std::move(host);
  return out;
}

}  // namespace vostel::test
