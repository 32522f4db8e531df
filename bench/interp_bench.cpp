// The interpreter beside Lua 5.4. Five workloads are each written twice: as an assembled module
// run by the interpreter, and as the same loop run by Lua in this very process. Lua is the
// yardstick here: the time of one loop iteration on each side reads as a ratio that holds from
// one machine to another, where a bare time would not. Each benchmark reports both sides and the
// ratio as counters, and a table of them follows the run.
//
// The modules are written the way the script compiler emits code: every statement loads its
// operands, operates and stores, a `while` tests at its top and jumps back at its end. The Lua
// functions use local variables and `while` loops too (the script language has no numeric
// `for`, whose Lua form folds the test and the increment into one instruction), so both sides do
// the same work.
//
// Only the run is timed: the module is loaded, its slot and call caches are warmed and thread 0
// is set at the entry before the clock starts.
#include "interp_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/thread.h"
#include "shell/engine.h"
#include "shell/run_cycle.h"
#include "vasm/vasm.h"

namespace vostel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Large enough that starting and ending a run vanishes beside the loop.
constexpr int32_t kLoopCount = 1000000;
// 128 passes that fill and then read 16 x 16 x 16 elements: 1 048 576 element accesses.
constexpr int32_t kArrayPasses = 128;
constexpr int32_t kArrayAccesses = kArrayPasses * 2 * 16 * 16 * 16;
constexpr int32_t kOtherGlobals = 5000;
// A run that has not ended after this many cycles is looping for good.
constexpr uint64_t kCycleLimit = 100;

// ---- The workloads ----

std::string replace_all(std::string text, std::string_view key, std::string_view value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    text.replace(at, key.size(), value);
    at += value.size();
  }
  return text;
}

// `v = 0; while (v < limit) { body; v = v + 1 }` as the compiler emits it. `v` names the
// variable in comments, `var` is its operand.
std::string counted_loop(const std::string& label, const std::string& v, const std::string& var,
                         const std::string& limit, const std::string& body) {
  return "  ; " + v + " = 0\n  push.i 0\n  stp.i " + var + "\n" + label + ":\n  ; while (" + v +
         " < " + limit + ")\n  load.i " + var + "\n  push.i " + limit + "\n  lt.i\n  jf " + label +
         "_done\n" + body + "  ; " + v + " = " + v + " + 1\n  load.i " + var +
         "\n  push.i 1\n  add.i\n  stp.i " + var + "\n  jmp " + label + "\n" + label + "_done:\n";
}

// s = 0; i = 0; while (i < N) { s = s + i; i = i + 1 }
constexpr std::string_view kIntLoop = R"(
.entry main
main:
  locals int int        ; int s, i
  ; s = 0
  push.i 0
  stp.i _s slot=0
  ; i = 0
  push.i 0
  stp.i _i slot=1
loop:
  ; while (i < N)
  load.i _i slot=1
  push.i {N}
  lt.i
  jf done
  ; s = s + i
  load.i _s slot=0
  load.i _i slot=1
  add.i
  stp.i _s slot=0
  ; i = i + 1
  load.i _i slot=1
  push.i 1
  add.i
  stp.i _i slot=1
  jmp loop
done:
  ; @result = s
  load.i _s slot=0
  stp.i @result@GLOBAL
  ret
)";

// The same loop written with compound assignments: s += i; i += 1. Not a workload of its own;
// it shows what the compiler's choice of form costs.
constexpr std::string_view kIntLoopCompound = R"(
.entry main
main:
  locals int int        ; int s, i
  ; s = 0
  push.i 0
  stp.i _s slot=0
  ; i = 0
  push.i 0
  stp.i _i slot=1
loop:
  ; while (i < N)
  load.i _i slot=1
  push.i {N}
  lt.i
  jf done
  ; s += i
  load.i _i slot=1
  stp.add.i _s slot=0
  ; i += 1
  push.i 1
  stp.add.i _i slot=1
  jmp loop
done:
  ; @result = s
  load.i _s slot=0
  stp.i @result@GLOBAL
  ret
)";

// function add2(a, b) { return a + b }
// s = 0; i = 0; while (i < N) { s = add2(s, i); i = i + 1 }
constexpr std::string_view kCallLoop = R"(
.entry main
main:
  locals int int        ; int s, i
  ; s = 0
  push.i 0
  stp.i _s slot=0
  ; i = 0
  push.i 0
  stp.i _i slot=1
loop:
  ; while (i < N)
  load.i _i slot=1
  push.i {N}
  lt.i
  jf done
  ; s = add2(s, i)          (the first argument is pushed last)
  load.i _i slot=1
  load.i _s slot=0
  call $add2@GLOBAL 2
  stp.i _s slot=0
  ; i = i + 1
  load.i _i slot=1
  push.i 1
  add.i
  stp.i _i slot=1
  jmp loop
done:
  ; @result = s
  load.i _s slot=0
  stp.i @result@GLOBAL
  ret

.function $add2@GLOBAL
  args int int          ; int a, int b: a lies just below the argument count, b below a
  ; return a + b
  load.i _a slot=-2
  load.i _b slot=-3
  add.i
  ret
)";

// @counter = 0; i = 0; while (i < N) { @counter = @counter + 1; i = i + 1 }
constexpr std::string_view kGlobalLoop = R"(
.entry main
main:
  locals int            ; int i
  ; @counter = 0
  push.i 0
  stp.i @counter@GLOBAL
  ; i = 0
  push.i 0
  stp.i _i slot=0
loop:
  ; while (i < N)
  load.i _i slot=0
  push.i {N}
  lt.i
  jf done
  ; @counter = @counter + 1
  load.i @counter@GLOBAL
  push.i 1
  add.i
  stp.i @counter@GLOBAL
  ; i = i + 1
  load.i _i slot=0
  push.i 1
  add.i
  stp.i _i slot=0
  jmp loop
done:
  ; @result = @counter
  load.i @counter@GLOBAL
  stp.i @result@GLOBAL
  ret
)";

// t = ""; i = 0
// while (i < N) { if (i % 1000 == 0) t = ""; t = t + "abc"; i = i + 1 }
constexpr std::string_view kConcatLoop = R"(
.entry main
main:
  locals str int        ; string t; int i
  ; t = ""
  push.s ""
  stp.s _t slot=0
  ; i = 0
  push.i 0
  stp.i _i slot=1
loop:
  ; while (i < N)
  load.i _i slot=1
  push.i {N}
  lt.i
  jf done
  ; if (i % 1000 == 0)
  load.i _i slot=1
  push.i 1000
  mod.i
  push.i 0
  eq.i
  jf append
  ; t = ""
  push.s ""
  stp.s _t slot=0
append:
  ; t = t + "abc"
  load.s _t slot=0
  push.s "abc"
  add.s
  stp.s _t slot=0
  ; i = i + 1
  load.i _i slot=1
  push.i 1
  add.i
  stp.i _i slot=1
  jmp loop
done:
  ; @result = t
  load.s _t slot=0
  stp.s @result@GLOBAL
  ret
)";

// int a[16][16][16]; s = 0
// p = 0; while (p < PASSES) {
//   for x, y, z below 16: a[x][y][z] = x + y + z
//   for x, y, z below 16: s = s + a[x][y][z]
//   p = p + 1 }
std::string array_module() {
  const std::string fill_body =
      "  ; a[x][y][z] = x + y + z\n"
      "  load.i _x slot=1\n  load.i _y slot=2\n  add.i\n  load.i _z slot=3\n  add.i\n"
      "  load.i _x slot=1\n  load.i _y slot=2\n  load.i _z slot=3\n"
      "  estp.i _a slot=0 idx=3\n";
  const std::string read_body =
      "  ; s = s + a[x][y][z]\n"
      "  load.i _s slot=4\n"
      "  load.i _x slot=1\n  load.i _y slot=2\n  load.i _z slot=3\n"
      "  load.elem.i _a slot=0 idx=3\n"
      "  add.i\n  stp.i _s slot=4\n";
  auto cube = [](const std::string& name, const std::string& body) {
    return counted_loop(name + "_x", "x", "_x slot=1", "16",
                        counted_loop(name + "_y", "y", "_y slot=2", "16",
                                     counted_loop(name + "_z", "z", "_z slot=3", "16", body)));
  };
  return ".entry main\nmain:\n"
         "  locals int[] int int int int int   ; int a[]; int x, y, z, s, p\n"
         "  ; a = int_array_create(16, 16, 16)\n"
         "  push.i 16\n  push.i 16\n  push.i 16\n  sys int_array_create 3\n"
         "  stp.ia _a slot=0\n"
         "  ; s = 0\n  push.i 0\n  stp.i _s slot=4\n" +
         counted_loop("pass", "p", "_p slot=5", std::to_string(kArrayPasses),
                      cube("fill", fill_body) + cube("read", read_body)) +
         "  ; @result = s\n  load.i _s slot=4\n  stp.i @result@GLOBAL\n  ret\n";
}

// The Lua side of every workload; each function takes the loop count.
constexpr const char* kLuaSource = R"(
function int_loop(n)
  local s, i = 0, 0
  while i < n do
    s = s + i
    i = i + 1
  end
  return s
end

-- Lua has no compound assignment: the variant's counterpart is the same loop.
int_loop_compound = int_loop

-- A global function: script functions are found by their name as well.
function add2(a, b)
  return a + b
end

function call_loop(n)
  local s, i = 0, 0
  while i < n do
    s = add2(s, i)
    i = i + 1
  end
  return s
end

function global_loop(n)
  counter = 0
  local i = 0
  while i < n do
    counter = counter + 1
    i = i + 1
  end
  return counter
end

function concat_loop(n)
  local t, i = "", 0
  while i < n do
    if i % 1000 == 0 then
      t = ""
    end
    t = t .. "abc"
    i = i + 1
  end
  return #t
end

-- Nested tables, as Lua code holds a three-index array; indices from 1 as is usual there.
function array_loop(passes)
  local a = {}
  local x = 1
  while x <= 16 do
    local plane = {}
    local y = 1
    while y <= 16 do
      plane[y] = {}
      y = y + 1
    end
    a[x] = plane
    x = x + 1
  end
  local s, p = 0, 0
  while p < passes do
    x = 1
    while x <= 16 do
      local y = 1
      while y <= 16 do
        local z = 1
        while z <= 16 do
          a[x][y][z] = x + y + z
          z = z + 1
        end
        y = y + 1
      end
      x = x + 1
    end
    x = 1
    while x <= 16 do
      local y = 1
      while y <= 16 do
        local z = 1
        while z <= 16 do
          s = s + a[x][y][z]
          z = z + 1
        end
        y = y + 1
      end
      x = x + 1
    end
    p = p + 1
  end
  return s
end

function make_other_globals(n)
  local k = 1
  while k <= n do
    _G["other" .. k] = k
    k = k + 1
  end
  counter = 0
end
)";

struct Workload {
  std::string name;
  std::string module;  // vasm source
  const char* lua_function;
  int32_t argument;    // the loop count handed to the Lua function (the module has it built in)
  int64_t iterations;  // loop iterations of one run: what a time is divided by
  int64_t expect_vostel;
  int64_t expect_lua;
  bool other_globals;  // 5000 globals are made before the one the loop uses
  bool extra;          // a variant shown beside the five workloads
};

// 0 + 1 + ... + (n - 1), as 64 bits and as the script's wrapping 32 bits.
constexpr int64_t triangle(int64_t n) { return n * (n - 1) / 2; }
constexpr int64_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

const std::vector<Workload>& workloads() {
  static const std::vector<Workload> list = [] {
    const std::string n = std::to_string(kLoopCount);
    const int64_t sum = triangle(kLoopCount);
    // Each read pass: 3 * 16 * 16 * (the sum of the 16 indices, from 0 here and from 1 in Lua).
    const int64_t cube0 = 3 * 256 * triangle(16);
    const int64_t cube1 = 3 * 256 * triangle(17);
    return std::vector<Workload>{
        {"int_loop", replace_all(std::string(kIntLoop), "{N}", n), "int_loop", kLoopCount,
         kLoopCount, wrap32(sum), sum, false, false},
        {"int_loop_compound", replace_all(std::string(kIntLoopCompound), "{N}", n),
         "int_loop_compound", kLoopCount, kLoopCount, wrap32(sum), sum, false, true},
        {"call_loop", replace_all(std::string(kCallLoop), "{N}", n), "call_loop", kLoopCount,
         kLoopCount, wrap32(sum), sum, false, false},
        {"global_rmw", replace_all(std::string(kGlobalLoop), "{N}", n), "global_loop", kLoopCount,
         kLoopCount, kLoopCount, kLoopCount, false, false},
        {"global_rmw_5000", replace_all(std::string(kGlobalLoop), "{N}", n), "global_loop",
         kLoopCount, kLoopCount, kLoopCount, kLoopCount, true, false},
        {"string_concat", replace_all(std::string(kConcatLoop), "{N}", n), "concat_loop",
         kLoopCount, kLoopCount, 3000, 3000, false, false},
        {"array_3d", array_module(), "array_loop", kArrayPasses, kArrayAccesses,
         cube0 * kArrayPasses, cube1 * kArrayPasses, false, false},
    };
  }();
  return list;
}

// ---- The interpreter side ----

// Any box is a fault of the benchmark's own module, never a figure worth reporting.
struct BoxShown : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FailOnBoxPlatform : public HeadlessPlatform {
 public:
  BoxAnswer message_box(BoxKind, BoxButtons, const std::string&, const std::string& text) override {
    throw BoxShown("box: " + text);
  }
};

class TempFolder {
 public:
  TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-bench-XXXXXX";
    if (!::mkdtemp(path_.data())) throw std::runtime_error("mkdtemp failed");
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A game folder holding one module, START.MJO, and an engine on the headless platform (virtual
// clock) that runs it in thread 0.
class ScriptRun {
 public:
  explicit ScriptRun(std::string_view source) : engine_(platform_, folder_.path()) {
    const vasm::Assembled out = vasm::assemble(source);
    if (!out.ok) {
      std::string errors = "vasm:";
      for (const auto& e : out.errors) errors += " " + std::to_string(e.line) + ": " + e.message;
      throw std::runtime_error(errors);
    }
    std::filesystem::create_directories(folder_.path() + "/scenario");
    std::ofstream(folder_.path() + "/scenario/start.mjo", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.bytes.data()),
               static_cast<std::streamsize>(out.bytes.size()));
    sources_register_startup(engine_);
  }

  // Globals made before the script runs, in this order, so the script's own come after them.
  void make_globals(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      engine_.interp.globals.find_or_add(name_hash(name), kScopeGlobal, nullptr);
    }
  }

  // Thread 0 at the module's entry.
  void prepare() {
    Interp& in = engine_.interp;
    in.thread = &thread_create(engine_, 0);
    in.frame_time = platform_.now_ms();
    if (!module_enter(engine_, "start")) throw std::runtime_error("the module has no entry");
  }

  // Until thread 0 has ended.
  void run() {
    if (run_cycle(engine_, kCycleLimit) != kTurnRestart) {
      throw std::runtime_error("the run did not end");
    }
  }

  // @result@GLOBAL: an integer, or the length of a text.
  int64_t result() {
    const ScriptValue* v = engine_.interp.globals.find(name_hash("@result@GLOBAL"), nullptr);
    if (!v) throw std::runtime_error("no @result@GLOBAL");
    if (v->type == kTypeString) return static_cast<int64_t>(v->s->view().size());
    return v->type == kTypeInt ? v->i : INT64_MIN;
  }

 private:
  TempFolder folder_;
  FailOnBoxPlatform platform_;
  Engine engine_;
};

// ---- The Lua side ----

class LuaRun {
 public:
  LuaRun() : state_(luaL_newstate(), &lua_close) {
    if (!state_) throw std::runtime_error("lua: no state");
    luaL_openlibs(L());
    if (luaL_dostring(L(), kLuaSource) != LUA_OK) throw std::runtime_error(error());
  }

  // Calls a global function with one integer; its integer result.
  int64_t call(const char* function, int64_t argument) {
    lua_getglobal(L(), function);
    lua_pushinteger(L(), argument);
    if (lua_pcall(L(), 1, 1, 0) != LUA_OK) throw std::runtime_error(error());
    const int64_t out = lua_isinteger(L(), -1) ? lua_tointeger(L(), -1) : INT64_MIN;
    lua_pop(L(), 1);
    return out;
  }

  void call_no_result(const char* function, int64_t argument) {
    lua_getglobal(L(), function);
    lua_pushinteger(L(), argument);
    if (lua_pcall(L(), 1, 0, 0) != LUA_OK) throw std::runtime_error(error());
  }

 private:
  lua_State* L() const { return state_.get(); }
  std::string error() {
    std::string text = std::string("lua: ") + lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return text;
  }

  std::unique_ptr<lua_State, decltype(&lua_close)> state_;
};

// ---- Measuring ----

struct Figures {
  double vostel_ns = 0;  // per loop iteration
  double lua_ns = 0;
  bool extra = false;
};

// In registration order; a benchmark run again (repetitions) leaves its last figures.
std::vector<std::pair<std::string, Figures>>& figures() {
  static std::vector<std::pair<std::string, Figures>> list;
  return list;
}

void record(const Workload& w, const Figures& f) {
  for (auto& [name, kept] : figures()) {
    if (name == w.name) {
      kept = f;
      return;
    }
  }
  figures().emplace_back(w.name, f);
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

std::vector<std::string> other_global_names() {
  std::vector<std::string> names;
  names.reserve(kOtherGlobals + 2);
  // The result is made first so that the loop's global is the last one made.
  names.push_back("@result@GLOBAL");
  for (int k = 1; k <= kOtherGlobals; ++k) {
    names.push_back("@other" + std::to_string(k) + "@GLOBAL");
  }
  names.push_back("@counter@GLOBAL");
  return names;
}

// Every benchmark iteration runs the workload once on each side, one right after the other:
// whatever else the machine does then slows both alike, and the ratio holds. The time reported
// is that of both runs together.
void run_workload(benchmark::State& state, const Workload* w) {
  try {
    ScriptRun vm(w->module);
    LuaRun lua;
    if (w->other_globals) {
      vm.make_globals(other_global_names());
      lua.call_no_result("make_other_globals", kOtherGlobals);
    }
    // A first run fills the slot caches of the globals and the call cache.
    vm.prepare();
    vm.run();
    check("vostel", vm.result(), w->expect_vostel);
    check("lua", lua.call(w->lua_function, w->argument), w->expect_lua);

    double vostel_seconds = 0;
    double lua_seconds = 0;
    int64_t lua_result = 0;
    for (auto _ : state) {
      vm.prepare();
      Clock::time_point start = Clock::now();
      vm.run();
      const double v = elapsed_since(start);
      start = Clock::now();
      lua_result = lua.call(w->lua_function, w->argument);
      const double l = elapsed_since(start);
      state.SetIterationTime(v + l);
      vostel_seconds += v;
      lua_seconds += l;
    }
    check("vostel", vm.result(), w->expect_vostel);
    check("lua", lua_result, w->expect_lua);

    const double loops =
        static_cast<double>(state.iterations()) * static_cast<double>(w->iterations);
    Figures f{vostel_seconds * 1e9 / loops, lua_seconds * 1e9 / loops, w->extra};
    state.counters["vostel_ns_per_iter"] = f.vostel_ns;
    state.counters["lua_ns_per_iter"] = f.lua_ns;
    state.counters["ratio"] = f.vostel_ns / f.lua_ns;
    record(*w, f);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

[[maybe_unused]] const bool registered = [] {
  for (const Workload& w : workloads()) {
    benchmark::RegisterBenchmark(("BM_Interp/" + w.name).c_str(), run_workload, &w)
        ->UseManualTime()
        ->MinTime(2.0)  // the slowest workloads still get a few iterations
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

void print_interp_comparison(std::FILE* out) {
  bool any = false;
  double int_ratio = 0;
  double call_ratio = 0;
  for (const auto& [name, f] : figures()) {
    if (!any) {
      std::fprintf(out,
                   "\nInterpreter beside Lua 5.4, time per loop iteration "
                   "(ratio = vostel / Lua, lower is better):\n");
      any = true;
    }
    const double ratio = f.vostel_ns / f.lua_ns;
    std::fprintf(out, "  %-20s vostel %8.2f ns/iter, Lua %8.2f ns/iter, ratio %5.2f%s\n",
                 (name + ":").c_str(), f.vostel_ns, f.lua_ns, ratio, f.extra ? "  (variant)" : "");
    if (name == "int_loop") int_ratio = ratio;
    if (name == "call_loop") call_ratio = ratio;
  }
  if (int_ratio > 0 && call_ratio > 0) {
    const bool met = int_ratio <= 1.5 && call_ratio <= 1.5;
    std::fprintf(out, "  target int_loop and call_loop within 1.5x of Lua: %s\n",
                 met ? "met" : "not met");
  }
}

}  // namespace vostel::bench
