/*
 * Runs vasm scripts inside an in-process engine on a headless platform. The constructor sets the
 * error policy to retry a given number of times, and optionally turns the interpreter's fast path
 * off. assemble() and module() turn vasm text into .mjo files in the folder. prepare() registers
 * the sources, creates thread 0 and enters the start module, each step only once, and run() then
 * drives run_cycle for a bounded number of cycles. The remaining accessors look up globals and
 * persistent values by the name hash of their code page 932 spelling and format the platform's
 * message boxes.
 */
#include "support/script_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "common/encoding.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/module.h"
#include "shell/run_cycle.h"
#include "vasm/vasm.h"

namespace vostel::test {
namespace {

HeadlessOptions options_with_retries(int retries) {
  HeadlessOptions o;
  // Errors are retried `retries` times under the kRetry mode.
  o.on_error = {ErrorPolicy::Mode::kRetry, retries};
  return o;
}

}  // namespace

ScriptGame::ScriptGame(int retries)
    : platform(options_with_retries(retries)), engine(platform, dir.path()) {
  // The script tests run a second time with every instruction on the general path: both paths
  // must do the same.
  if (const char* general = std::getenv("VOSTEL_TEST_GENERAL_PATH"); general && *general == '1') {
    engine.interp.fast_path = false;
  }
}

std::vector<uint8_t> ScriptGame::assemble(std::string_view source) {
  const vasm::Assembled out = vasm::assemble(source);
  std::string errors;
  for (const auto& e : out.errors) errors += std::to_string(e.line) + ": " + e.message + "\n";
  // Assembly errors fail the test with one "line: message" per error, but the bytes are still
  // returned.
  EXPECT_TRUE(out.ok) << errors;
  return out.bytes;
}

void ScriptGame::module(const std::string& name, std::string_view source) {
  write_file(dir / ("scenario/" + name + ".mjo"), assemble(source));
}

void ScriptGame::prepare_sources() {
  if (sources_ready_) return;
  sources_ready_ = true;
  sources_register_startup(engine);
}

void ScriptGame::prepare(std::string_view start) {
  // Only the first call enters a module; later calls ignore `start`.
  if (prepared_) return;
  prepared_ = true;
  prepare_sources();
  Interp& in = engine.interp;
  in.thread = &thread_create(engine, 0);
  // The frame time starts at the platform clock's current value.
  in.frame_time = platform.now_ms();
  module_enter(engine, start);
}

int32_t ScriptGame::run(std::string_view start, int max_cycles) {
  prepare(start);
  // A negative cycle limit is treated as 0.
  const int32_t code = run_cycle(engine, static_cast<uint64_t>(std::max(max_cycles, 0)));
  // -1 means the script was still running when the cycle limit was reached; any other code is
  // returned as is.
  return code == kTurnRun ? -1 : code;
}

ScriptValue* ScriptGame::global(std::string_view name) {
  // Names are hashed in code page 932; a name that has no such spelling finds nothing.
  const auto cp932 = utf8_to_cp932(name);
  if (!cp932) return nullptr;
  return engine.interp.globals.find(name_hash(*cp932), nullptr);
}

ScriptValue* ScriptGame::persistent(std::string_view name) {
  const auto cp932 = utf8_to_cp932(name);
  if (!cp932) return nullptr;
  return engine.interp.persistent.find(name_hash(*cp932), nullptr);
}

int32_t ScriptGame::global_int(std::string_view name) {
  const ScriptValue* v = global(name);
  EXPECT_TRUE(v) << name;
  // INT32_MIN stands for a missing or non-integer global.
  return v && v->type == kTypeInt ? v->i : INT32_MIN;
}

float global_float_of(const ScriptValue* v) { return v && v->type == kTypeFloat ? v->f : -1e30f; }

float ScriptGame::global_float(std::string_view name) {
  const ScriptValue* v = global(name);
  EXPECT_TRUE(v) << name;
  return global_float_of(v);
}

std::string ScriptGame::global_text(std::string_view name) {
  const ScriptValue* v = global(name);
  EXPECT_TRUE(v) << name;
  return v ? cp932_to_utf8_lossy(as_text(*v)) : "<none>";
}

std::string ScriptGame::box_texts() const {
  std::string out;
  for (const BoxRecord& b : platform.boxes()) out += b.text + "\n";
  return out;
}

std::string ScriptGame::box_messages() const {
  std::string out;
  for (const BoxRecord& b : platform.boxes()) {
    const size_t mark = b.text.find(") : ");
    // Keeps only the text after the first ") : " mark, or the whole text when there is none.
    out += (mark == std::string::npos ? b.text : b.text.substr(mark + 4)) + "\n";
  }
  return out;
}

}  // namespace vostel::test
