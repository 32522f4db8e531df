// Runs one interpreter workload once, on one side, for bench/instructions, which counts what
// the process executes under cachegrind: instructions and branches are the same on every
// machine and in every run, where times are not. The script subtracts a run with the loop count
// 0 (start-up, loading, Lua's state) and divides by the loop iterations.
//
//   interp_count --list                         NAME SPELLING N ITERATIONS, one workload a line
//   interp_count NAME SPELLING vostel|lua N     runs it with the loop count N
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "interp_workloads.h"

namespace {

using vostel::bench::Spelling;
using vostel::bench::Workload;

int usage() {
  std::fprintf(stderr,
               "usage: interp_count --list\n"
               "       interp_count NAME compiler|fused vostel|lua N\n");
  return 2;
}

int run(const Workload& w, std::string_view side, int32_t n) {
  int64_t got = 0;
  int64_t expected = 0;
  if (side == "vostel") {
    vostel::bench::ScriptRun vm(w.module(n));
    if (w.other_globals) vm.make_globals(vostel::bench::other_global_names());
    vm.prepare();
    vm.run();
    got = vm.result();
    expected = w.expect_vostel(n);
  } else if (side == "lua") {
    vostel::bench::LuaRun lua;
    if (w.other_globals) lua.call_no_result("make_other_globals", vostel::bench::kOtherGlobals);
    got = lua.call(w.lua_function, n);
    expected = w.expect_lua(n);
  } else {
    return usage();
  }
  if (got != expected) {
    std::fprintf(stderr, "interp_count: %s %s gave %lld, expected %lld\n", w.name.c_str(),
                 side.data(), static_cast<long long>(got), static_cast<long long>(expected));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
      // A tenth of a timed run's count: enough that start-up is a small part, few enough that
      // cachegrind takes seconds.
      for (const Workload& w : vostel::bench::workloads()) {
        const int32_t n = w.count / 10;
        std::printf("%s %s %d %lld\n", w.name.c_str(), vostel::bench::spelling_name(w.spelling), n,
                    static_cast<long long>(w.iterations(n)));
      }
      return 0;
    }
    if (argc != 5) return usage();
    const std::string_view spelling(argv[2]);
    if (spelling != "compiler" && spelling != "fused") return usage();
    const Workload* w = vostel::bench::find_workload(
        argv[1], spelling == "compiler" ? Spelling::kCompiler : Spelling::kFused);
    if (!w) return usage();
    return run(*w, argv[3], static_cast<int32_t>(std::atoi(argv[4])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "interp_count: %s\n", e.what());
    return 1;
  }
}
