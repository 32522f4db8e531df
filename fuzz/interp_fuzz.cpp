// Hostile script modules, loaded and run for a bounded number of instructions: whatever its bytes
// say, the interpreter must report and go on, never read or write outside what it owns.
//
// Each input runs twice, once with the fast path of the instruction loop and once with every
// instruction on the general path; when both runs end by themselves, they must have done the
// same (the same boxes, the same variables).
//
// Each input is START.MJO of a game folder made once per process. Modules are cached by name and
// file time within one engine, so every input gets an engine of its own. Script errors ask
// Retry or Cancel; the platform answers Retry up to a budget per input, since a script that
// faults in a loop would otherwise never end, and then ends the input by throwing, as it does
// where the engine would end the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "shell/run_cycle.h"

// Unwinding out of the interpreter drops the references that its frames held in locals; those
// leaks are the harness's doing, not the engine's.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int kBoxBudget = 50;
constexpr uint64_t kCycles = 20;
constexpr uint64_t kInstructionsPerTurn = 10000;
// The read-mark bitmap is sized by the header's line count (up to 512 MiB): such inputs would
// time the allocator, not the interpreter.
constexpr uint32_t kLineCountLimit = 1u << 20;
constexpr size_t kLineCountOffset = 20;

// Where the engine would end the process, or a box would be answered once too often.
struct RunEnded {};

class FuzzPlatform : public vostel::HeadlessPlatform {
 public:
  vostel::BoxAnswer message_box(vostel::BoxKind, vostel::BoxButtons buttons, const std::string&,
                                const std::string& text) override {
    if (++boxes_ > kBoxBudget) throw RunEnded{};
    texts.push_back(text);
    switch (buttons) {
      case vostel::BoxButtons::kRetryCancel:
        return vostel::BoxAnswer::kRetry;
      case vostel::BoxButtons::kYesNo:
        return vostel::BoxAnswer::kYes;
      default:
        return vostel::BoxAnswer::kOk;
    }
  }
  [[noreturn]] void exit_process(int) override { throw RunEnded{}; }

  std::vector<std::string> texts;

 private:
  int boxes_ = 0;
};

class GameFolder {
 public:
  GameFolder() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-fuzz-XXXXXX";
    if (!::mkdtemp(path_.data())) std::abort();
    std::filesystem::create_directories(path_ + "/scenario");
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  ~GameFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

  void write_module(const uint8_t* data, size_t size) const {
    std::ofstream out(path_ + "/scenario/start.mjo", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Script errors append to the debug log; it would grow for the whole fuzzing run.
  void forget_log() const {
    std::error_code ec;
    std::filesystem::remove(path_ + "/debugout.log", ec);
  }

 private:
  std::string path_;
};

const GameFolder& folder() {
  static const GameFolder f;
  return f;
}

uint32_t line_count_of(const uint8_t* data, size_t size) {
  if (size < kLineCountOffset + 4) return 0;
  const uint8_t* p = data + kLineCountOffset;
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

// What a run leaves that a player or author could see.
struct Outcome {
  bool comparable = false;  // ended by itself, without running out of instructions
  std::vector<std::string> boxes;
  std::string variables;
  bool operator==(const Outcome&) const = default;
};

std::string describe(const vostel::VariableTable& table) {
  std::string out;
  for (const vostel::ScriptValue& v : table.entries) {
    out += std::to_string(v.hash) + ":" + std::to_string(v.type) + ":";
    if (v.type == vostel::kTypeString) {
      out += std::string(vostel::as_text(v));
    } else if (vostel::is_array_type(v.type)) {
      out += std::to_string(v.a->count);
    } else {
      out += std::to_string(v.bits());
    }
    out += ";";
  }
  return out;
}

void run(vostel::Engine& engine, vostel::Platform& platform) {
  std::string why;
  if (!vostel::module_try_load(engine, "start", &why)) return;
  vostel::Interp& in = engine.interp;
  in.instruction_budget = kInstructionsPerTurn;
  in.thread = &vostel::thread_create(engine, 0);
  in.frame_time = platform.now_ms();
  if (!vostel::module_enter(engine, "start")) return;
  vostel::run_cycle(engine, kCycles);
}

Outcome run_once(const GameFolder& game, bool fast_path) {
  Outcome outcome;
  FuzzPlatform platform;
  vostel::Engine engine(platform, game.path());
  engine.interp.fast_path = fast_path;
  try {
    run(engine, platform);
    outcome.comparable = engine.interp.budget_yields == 0 && engine.interp.threads.threads.empty();
  } catch (const RunEnded&) {
    // The input is done with; the next one starts afresh.
  }
  outcome.boxes = platform.texts;
  outcome.variables = describe(engine.interp.globals) + "|" + describe(engine.interp.persistent);
  game.forget_log();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (line_count_of(data, size) > kLineCountLimit) return 0;
  const GameFolder& game = folder();
  game.write_module(data, size);
  const Outcome fast = run_once(game, true);
  const Outcome general = run_once(game, false);
  // Both paths must agree on everything a script can observe.
  if (fast.comparable && general.comparable && !(fast == general)) std::abort();
  return 0;
}
