// The interpreter's workloads beside Lua 5.4, shared by the timed benchmarks (interp_bench.cpp)
// and by the instruction counter (interp_count.cpp, run under cachegrind by bench/instructions).
//
// Each workload is a loop written twice for the interpreter — as the script compiler writes the
// statements (`s += i;` as the compound assignment whose result is removed, `i++;` as the load
// with increment followed by a pop) and in the fused spelling `x = a op b` — and once in Lua.
// A loop count n is built into the module, so that a run with n = 0 measures everything but
// the loop.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostel::bench {

enum class Spelling { kCompiler, kFused };

const char* spelling_name(Spelling s);

struct Workload {
  std::string name;
  Spelling spelling;
  std::string (*module)(int32_t n);  // vasm source with the loop count n
  const char* lua_function;          // called with n
  int32_t count;                     // n of a timed run
  int32_t iterations_per_count;      // loop iterations per unit of n: what a time is divided by
  int64_t (*expect_vostel)(int64_t n);
  int64_t (*expect_lua)(int64_t n);
  bool other_globals;  // 5000 globals are made before the ones the loop uses

  int64_t iterations(int64_t n) const { return n * iterations_per_count; }
};

// Every workload, each name in the compiler's spelling first.
const std::vector<Workload>& workloads();
const Workload* find_workload(std::string_view name, Spelling spelling);

// A game folder holding one module, START.MJO, and an engine on the headless platform (virtual
// clock) that runs it in thread 0. Any box is a fault of the benchmark's own module: it throws.
class ScriptRun {
 public:
  explicit ScriptRun(std::string_view source);
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  ~ScriptRun();

  // Globals made before the script runs, in this order, so the script's own come after them.
  void make_globals(const std::vector<std::string>& names);
  // Thread 0 at the module's entry.
  void prepare();
  // Until thread 0 has ended.
  void run();
  // @result@GLOBAL: an integer, or the length of a text.
  int64_t result();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class LuaRun {
 public:
  LuaRun();
  // Calls a global function with one integer; its integer result.
  int64_t call(const char* function, int64_t argument);
  void call_no_result(const char* function, int64_t argument);

 private:
  lua_State* L() const { return state_.get(); }
  std::string error();

  std::unique_ptr<lua_State, decltype(&lua_close)> state_;
};

inline constexpr int32_t kOtherGlobals = 5000;
// @result@GLOBAL first, then 5000 others, then the loop's own globals.
std::vector<std::string> other_global_names();

}  // namespace vostel::bench
