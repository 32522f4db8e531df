// The interpreter beside Lua 5.4. Every workload of interp_workloads.h runs as an assembled
// module by the interpreter and as the same loop by Lua in this very process. Lua is the
// yardstick here: the time of one loop iteration on each side reads as a ratio that holds from
// one machine to another, where a bare time would not. Each benchmark reports both sides and the
// ratio as counters, and a table of them follows the run.
//
// Only the run is timed: the module is loaded, its slot and call caches are warmed and thread 0
// is set at the entry before the clock starts.
#include "interp_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "interp_workloads.h"

namespace vostel::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  std::string name;
  Spelling spelling;
  double vostel_ns = 0;  // per loop iteration
  double lua_ns = 0;
};

// In registration order; a benchmark run again (repetitions) leaves its last figures.
std::vector<Figures>& figures() {
  static std::vector<Figures> list;
  return list;
}

void record(const Figures& f) {
  for (Figures& kept : figures()) {
    if (kept.name == f.name && kept.spelling == f.spelling) {
      kept = f;
      return;
    }
  }
  figures().push_back(f);
}

void check(const char* side, int64_t got, int64_t expected) {
  if (got != expected) {
    throw std::runtime_error(std::string(side) + " result " + std::to_string(got) + ", expected " +
                             std::to_string(expected));
  }
}

double elapsed_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every benchmark iteration runs the workload once on each side, one right after the other:
// whatever else the machine does then slows both alike, and the ratio holds. The time reported
// is that of both runs together.
void run_workload(benchmark::State& state, const Workload* w) {
  try {
    ScriptRun vm(w->module(w->count));
    LuaRun lua;
    if (w->other_globals) {
      vm.make_globals(other_global_names());
      lua.call_no_result("make_other_globals", kOtherGlobals);
    }
    // A first run fills the slot caches of the globals and the call cache.
    vm.prepare();
    vm.run();
    check("vostel", vm.result(), w->expect_vostel(w->count));
    check("lua", lua.call(w->lua_function, w->count), w->expect_lua(w->count));

    double vostel_seconds = 0;
    double lua_seconds = 0;
    int64_t lua_result = 0;
    for (auto _ : state) {
      vm.prepare();
      Clock::time_point start = Clock::now();
      vm.run();
      const double v = elapsed_since(start);
      start = Clock::now();
      lua_result = lua.call(w->lua_function, w->count);
      const double l = elapsed_since(start);
      state.SetIterationTime(v + l);
      vostel_seconds += v;
      lua_seconds += l;
    }
    check("vostel", vm.result(), w->expect_vostel(w->count));
    check("lua", lua_result, w->expect_lua(w->count));

    const double loops =
        static_cast<double>(state.iterations()) * static_cast<double>(w->iterations(w->count));
    const Figures f{w->name, w->spelling, vostel_seconds * 1e9 / loops, lua_seconds * 1e9 / loops};
    state.counters["vostel_ns_per_iter"] = f.vostel_ns;
    state.counters["lua_ns_per_iter"] = f.lua_ns;
    state.counters["ratio"] = f.vostel_ns / f.lua_ns;
    record(f);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

[[maybe_unused]] const bool registered = [] {
  for (const Workload& w : workloads()) {
    const std::string name = "BM_Interp/" + w.name + "/" + spelling_name(w.spelling);
    benchmark::RegisterBenchmark(name.c_str(), run_workload, &w)
        ->UseManualTime()
        ->MinTime(2.0)  // the slowest workloads still get a few iterations
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// The ratios the interpreter is held to, in the compiler's spelling (what games run).
struct Target {
  const char* name;
  double ratio;
};
constexpr Target kTargets[] = {
    {"count_locals", 1.0}, {"count_globals", 1.0}, {"call_loop", 1.0},
    {"array_3d", 1.0},     {"string_concat", 1.2},
};

}  // namespace

void print_interp_comparison(std::FILE* out) {
  if (figures().empty()) return;
  std::fprintf(out,
               "\nInterpreter beside Lua 5.4 in the same run, time per loop iteration "
               "(ratio = vostel / Lua, lower is better):\n"
               "  %-16s %-9s %12s %12s %7s\n",
               "workload", "spelling", "vostel ns", "Lua ns", "ratio");
  for (const Figures& f : figures()) {
    std::fprintf(out, "  %-16s %-9s %12.2f %12.2f %7.2f\n", f.name.c_str(),
                 spelling_name(f.spelling), f.vostel_ns, f.lua_ns, f.vostel_ns / f.lua_ns);
  }
  for (const Target& t : kTargets) {
    for (const Figures& f : figures()) {
      if (f.name != t.name || f.spelling != Spelling::kCompiler) continue;
      const double ratio = f.vostel_ns / f.lua_ns;
      std::fprintf(out, "  target %s (compiler spelling) within %.1fx of Lua: %s (%.2f)\n", t.name,
                   t.ratio, ratio <= t.ratio ? "met" : "not met", ratio);
    }
  }
}

}  // namespace vostel::bench
