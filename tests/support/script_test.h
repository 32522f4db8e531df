// Tiny game folders whose modules are written in vasm assembly, run on the headless platform:
// what the tests of the interpreter observe is what a script author would (variables, boxes,
// the debug log).
#pragma once

#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "support/temp_dir.h"

namespace vostel::test {

class ScriptGame {
 public:
  // Error boxes are answered with Retry (up to `retries` times, then Cancel).
  explicit ScriptGame(int retries = 100);

  // Assembles `source` into scenario\NAME.mjo; fails the test on an assembly error.
  void module(const std::string& name, std::string_view source);
  // The bytes of an assembled module.
  static std::vector<uint8_t> assemble(std::string_view source);

  // Registers the sources and runs module `start` in thread 0 until every thread has ended
  // (kTurnRestart), a load is asked for, or `max_cycles` cycles have run (then -1).
  int32_t run(std::string_view start = "start", int max_cycles = 1000);
  // Sets up thread 0 at the module's entry without running (for tests that step themselves).
  void prepare(std::string_view start = "start");
  // Registers the data sources (once).
  void prepare_sources();

  // The global ("@...") variable of that full name (UTF-8), or nullptr.
  ScriptValue* global(std::string_view name);
  // The persistent ("#...") variable of that full name (UTF-8), or nullptr.
  ScriptValue* persistent(std::string_view name);
  int32_t global_int(std::string_view name);
  float global_float(std::string_view name);
  std::string global_text(std::string_view name);  // UTF-8
  // Texts of the boxes shown so far (UTF-8), one per line.
  std::string box_texts() const;
  // The same without the script position in front of each message.
  std::string box_messages() const;

  TempDir dir;
  HeadlessPlatform platform;
  Engine engine;

 private:
  bool prepared_ = false;
  bool sources_ready_ = false;
};

}  // namespace vostel::test
