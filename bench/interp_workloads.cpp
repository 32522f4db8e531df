/*
 * Builds the interpreter side and the Lua side of each benchmark workload. Each workload is
 * assembly text generated for a given loop count, in the compiler's spelling (postinc loads,
 * stp.add stores) or the fused spelling (separate load, add and store). Each is paired with a Lua
 * function running the same loop and with the result each side must give. ScriptRun assembles the
 * text into start.mjo in a temporary folder and owns an engine over it: prepare must come before
 * every run, run drives cycles until the script ends, and result reads @result@GLOBAL. LuaRun
 * holds one Lua state with every workload function loaded, and call runs one of them with the loop
 * count.
 */
#include "interp_workloads.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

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

// A run that has not ended after this many cycles is looping for good.
constexpr uint64_t kCycleLimit = 100;
// Each pass of the array workload fills and then reads 16 x 16 x 16 elements.
constexpr int32_t kArrayAccessesPerPass = 2 * 16 * 16 * 16;
constexpr int32_t kSkipLines = 1000;

// ---- Module pieces ----

// `v = 0; while (v < limit) { body; v++ }` as the compiler emits it, or with `v = v + 1` in the
// fused spelling. `v` names the variable in comments, `var` is its operand.
std::string counted_loop(Spelling sp, const std::string& label, const std::string& v,
                         const std::string& var, const std::string& limit,
                         const std::string& body) {
  // The compiler spelling loads the variable with postinc and pops the old value; the fused
  // spelling loads it, adds 1 and stores it back.
  const std::string step = sp == Spelling::kCompiler
                               ? "  ; " + v + "++\n  load.i " + var + " postinc\n  pop\n"
                               : "  ; " + v + " = " + v + " + 1\n  load.i " + var +
                                     "\n  push.i 1\n  add.i\n  stp.i " + var + "\n";
  // The test sits at the top of the loop, so a limit of 0 never runs the body and a limit of 3
  // runs it for v = 0, 1, 2. The labels are built from label, so loops in one module need distinct
  // labels, which cube provides.
  return "  ; " + v + " = 0\n  push.i 0\n  stp.i " + var + "\n" + label + ":\n  ; while (" + v +
         " < " + limit + ")\n  load.i " + var + "\n  push.i " + limit + "\n  lt.i\n  jf " + label +
         "_done\n" + body + step + "  jmp " + label + "\n" + label + "_done:\n";
}

// s += value, or s = s + value.
std::string add_to(Spelling sp, const std::string& s, const std::string& value_code) {
  // stp.add.i adds the value on top of the stack into s in a single store.
  if (sp == Spelling::kCompiler) return value_code + "  stp.add.i " + s + "\n";
  return "  load.i " + s + "\n" + value_code + "  add.i\n  stp.i " + s + "\n";
}

// Every workload ends by storing its value into @result@GLOBAL, which ScriptRun::result reads.
std::string result_from(const std::string& load) {
  return "  ; @result = ...\n" + load + "  stp.i @result@GLOBAL\n  ret\n";
}

// s = 0; i = 0; while (i < n) { s += i; i++ }
template <Spelling sp>
std::string counting(int32_t n, const std::string& s, const std::string& i) {
  // The locals line always declares two ints. With the global names they stay unused; with the
  // local names, s and i must be slots 0 and 1.
  return ".entry main\nmain:\n  locals int int\n  ; s = 0\n  push.i 0\n  stp.i " + s + "\n" +
         counted_loop(sp, "loop", "i", i, std::to_string(n),
                      "  ; s += i\n" + add_to(sp, s, "  load.i " + i + "\n")) +
         result_from("  load.i " + s + "\n");
}

template <Spelling sp>
std::string count_locals(int32_t n) {
  return counting<sp>(n, "_s slot=0", "_i slot=1");
}

template <Spelling sp>
std::string count_globals(int32_t n) {
  return counting<sp>(n, "@s@GLOBAL", "@i@GLOBAL");
}

// function add2(a, b) { return a + b }
// s = 0; i = 0; while (i < n) { s = add2(s, i); i++ }
template <Spelling sp>
std::string call_loop(int32_t n) {
  // Only the loop's own steps differ between the two spellings; the call and add2 are the same in
  // both.
  return ".entry main\nmain:\n  locals int int        ; int s, i\n"
         "  ; s = 0\n  push.i 0\n  stp.i _s slot=0\n" +
         counted_loop(sp, "loop", "i", "_i slot=1", std::to_string(n),
                      "  ; s = add2(s, i)          (the first argument is pushed last)\n"
                      "  load.i _i slot=1\n  load.i _s slot=0\n  call $add2@GLOBAL 2\n"
                      "  stp.i _s slot=0\n") +
         result_from("  load.i _s slot=0\n") +
         "\n.function $add2@GLOBAL\n"
         "  args int int          ; int a, int b: a lies just below the argument count\n"
         "  ; return a + b\n  load.i _a slot=-2\n  load.i _b slot=-3\n  add.i\n  ret\n";
}

// @counter = 0; i = 0; while (i < n) { @counter++; i++ }
template <Spelling sp>
std::string global_rmw(int32_t n) {
  // Both spellings leave the counter stored in the global.
  const std::string bump = sp == Spelling::kCompiler
                               ? "  ; @counter++\n  load.i @counter@GLOBAL postinc\n  pop\n"
                               : "  ; @counter = @counter + 1\n  load.i @counter@GLOBAL\n"
                                 "  push.i 1\n  add.i\n  stp.i @counter@GLOBAL\n";
  return ".entry main\nmain:\n  locals int            ; int i\n"
         "  ; @counter = 0\n  push.i 0\n  stp.i @counter@GLOBAL\n" +
         counted_loop(sp, "loop", "i", "_i slot=0", std::to_string(n), bump) +
         result_from("  load.i @counter@GLOBAL\n");
}

// t = ""; i = 0
// while (i < n) { if (i % 1000 == 0) t = ""; t += "abc"; i++ }
template <Spelling sp>
std::string string_concat(int32_t n) {
  // This loop's result is a string, so ScriptRun::result reports its length, which concat_length
  // predicts.
  const std::string append = sp == Spelling::kCompiler
                                 ? "  ; t += \"abc\"\n  push.s \"abc\"\n  stp.add.s _t slot=0\n"
                                 : "  ; t = t + \"abc\"\n  load.s _t slot=0\n  push.s \"abc\"\n"
                                   "  add.s\n  stp.s _t slot=0\n";
  return ".entry main\nmain:\n  locals str int        ; string t; int i\n"
         "  ; t = \"\"\n  push.s \"\"\n  stp.s _t slot=0\n" +
         counted_loop(sp, "loop", "i", "_i slot=1", std::to_string(n),
                      "  ; if (i % 1000 == 0)\n  load.i _i slot=1\n  push.i 1000\n  mod.i\n"
                      "  push.i 0\n  eq.i\n  jf append\n"
                      "  ; t = \"\"\n  push.s \"\"\n  stp.s _t slot=0\nappend:\n" +
                          append) +
         "  ; @result = t\n  load.s _t slot=0\n  stp.s @result@GLOBAL\n  ret\n";
}

// int a[16][16][16]; s = 0
// p = 0; while (p < passes) {
//   for x, y, z below 16: a[x][y][z] = x + y + z
//   for x, y, z below 16: s += a[x][y][z]
//   p++ }
template <Spelling sp>
std::string array_3d(int32_t passes) {
  // The value x + y + z is pushed before the three indices, and estp.i takes them in that order.
  const std::string fill_body =
      "  ; a[x][y][z] = x + y + z\n"
      "  load.i _x slot=1\n  load.i _y slot=2\n  add.i\n  load.i _z slot=3\n  add.i\n"
      "  load.i _x slot=1\n  load.i _y slot=2\n  load.i _z slot=3\n"
      "  estp.i _a slot=0 idx=3\n";
  const std::string read_body =
      "  ; s += a[x][y][z]\n" +
      add_to(sp, "_s slot=4",
             "  load.i _x slot=1\n  load.i _y slot=2\n  load.i _z slot=3\n"
             "  load.elem.i _a slot=0 idx=3\n");
  // This nests three 16-step loops with labels made from name, so the fill and read cubes can sit
  // in one pass without clashing labels.
  auto cube = [](const std::string& name, const std::string& body) {
    return counted_loop(sp, name + "_x", "x", "_x slot=1", "16",
                        counted_loop(sp, name + "_y", "y", "_y slot=2", "16",
                                     counted_loop(sp, name + "_z", "z", "_z slot=3", "16", body)));
  };
  // Each pass does 4096 stores and 4096 reads, which is kArrayAccessesPerPass.
  return ".entry main\nmain:\n"
         "  locals int[] int int int int int   ; int a[]; int x, y, z, s, p\n"
         "  ; a = int_array_create(16, 16, 16)\n"
         "  push.i 16\n  push.i 16\n  push.i 16\n  sys int_array_create 3\n"
         "  stp.ia _a slot=0\n"
         "  ; s = 0\n  push.i 0\n  stp.i _s slot=4\n" +
         counted_loop(sp, "pass", "p", "_p slot=5", std::to_string(passes),
                      cube("fill", fill_body) + cube("read", read_body)) +
         result_from("  load.i _s slot=4\n");
}

// The text of a line of the skip-shaped scenario (UTF-8).
std::string line_text(int k) {
  // The text includes k, so each of the 1000 lines is different.
  return "これは" + std::to_string(k) + "行目のテキストです。読んだ行は飛ばします。";
}

// What a visual novel runs while skipping text already read: line after line of a line marker,
// the line's text handed to a built-in whose result is dropped, and a count of lines shown.
//
// n = 0; p = 0; while (p < passes) { 1000 x { line k; bench_text("..."); n++ }  p++ }
std::string skip_lines(int32_t passes) {
  // The 1000 line blocks are written out in full rather than looped, so each pass executes 1000
  // distinct markers and texts. skip_lines always uses the compiler spelling.
  std::string lines;
  for (int k = 1; k <= kSkipLines; ++k) {
    lines += "  line " + std::to_string(k) + "\n  push.s \"" + line_text(k) +
             "\"\n  sysp bench_text 1\n  load.i _n slot=0 postinc\n  pop\n";
  }
  // .lines is given one more than the highest line number used, which is 1000.
  return ".lines " + std::to_string(kSkipLines + 1) +
         "\n.entry main\nmain:\n  locals int int        ; int n, p\n"
         "  ; n = 0\n  push.i 0\n  stp.i _n slot=0\n" +
         counted_loop(Spelling::kCompiler, "pass", "p", "_p slot=1", std::to_string(passes),
                      lines) +
         result_from("  load.i _n slot=0\n");
}

// The built-in the skip-shaped scenario hands its lines to: it looks at the text and answers
// its length, as cheaply as a built-in can.
bool bench_text(Engine& engine, const BuiltinCall&) {
  // This reads argument 1 as text and returns its size as an int, which the script then drops.
  return return_int(engine, static_cast<int32_t>(as_text(builtin_arg(engine, 1)).size()));
}

// ScriptRun's constructor adds this table to the engine's built-ins, which makes bench_text
// callable from every assembled module.
constexpr BuiltinDef kBenchRows[] = {{"bench_text", BuiltinKind::kOrdinary, bench_text}};

// The same for Lua, a C function.
int lua_text(lua_State* L) {
  // lua_tolstring is called only to fill length. The one integer pushed is the function's single
  // result.
  size_t length = 0;
  lua_tolstring(L, 1, &length);
  lua_pushinteger(L, static_cast<lua_Integer>(length));
  return 1;
}

// ---- Expected results ----

// 0 + 1 + ... + (n - 1), as 64 bits and as the script's wrapping 32 bits.
constexpr int64_t triangle(int64_t n) { return n * (n - 1) / 2; }
// For example, triangle(1000000) is 499999500000. Its low 32 bits are 1783293664, which
// sum_wrapped expects from the script, while sum_exact expects the full value from Lua.
constexpr int64_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int64_t sum_wrapped(int64_t n) { return wrap32(triangle(n)); }
int64_t sum_exact(int64_t n) { return triangle(n); }
int64_t same(int64_t n) { return n; }
// The text is emptied every 1000 rounds, then "abc" added once a round.
int64_t concat_length(int64_t n) { return n == 0 ? 0 : 3 * ((n - 1) % 1000 + 1); }
// Each read pass: 3 * 16 * 16 * (the sum of the 16 indices, from 0 here and from 1 in Lua).
int64_t cube_sum0(int64_t passes) { return 3 * 256 * triangle(16) * passes; }
// triangle(16) = 120 and triangle(17) = 136, so a pass adds 92160 on the script side and 104448 in
// Lua. 128 passes give 11796480 and 13369344, both within 32 bits.
int64_t cube_sum1(int64_t passes) { return 3 * 256 * triangle(17) * passes; }
// The script counts this with n++ once per line block.
int64_t lines_shown(int64_t passes) { return passes * kSkipLines; }

// ---- The Lua side ----

// Every workload's Lua function takes the loop count.
constexpr const char* kLuaSource = R"(
function count_locals(n)
  local s, i = 0, 0
  while i < n do
    s = s + i
    i = i + 1
  end
  return s
end

function count_globals(n)
  s, i = 0, 0
  while i < n do
    s = s + i
    i = i + 1
  end
  return s
end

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

// The skip-shaped scenario in Lua: the same 1000 texts, each handed to a C function whose
// result is dropped, and the count.
std::string lua_skip_source() {
  // This is unrolled like skip_lines, so Lua also makes 1000 distinct calls a pass. text is
  // lua_text, which LuaRun registers.
  std::string out = "function skip_lines(passes)\n  local n, p = 0, 0\n  while p < passes do\n";
  for (int k = 1; k <= kSkipLines; ++k) {
    out += "    text(\"" + line_text(k) + "\")\n    n = n + 1\n";
  }
  return out + "    p = p + 1\n  end\n  return n\nend\n";
}

// This makes a fresh directory under TMPDIR or /tmp and removes it, with everything in it, on
// destruction. Copying is deleted because two owners would remove it twice.
class TempFolder {
 public:
  TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostel-bench-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the writable data() is passed.
    if (!::mkdtemp(path_.data())) throw std::runtime_error("mkdtemp failed");
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// FailOnBoxPlatform throws this. It is a runtime_error, so the catch of std::exception in
// run_workload and in interp_count's main turns it into a skipped benchmark or an error exit.
struct BoxShown : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Any message box the engine would show throws instead, carrying its text, so a script that would
// show a box stops the run.
class FailOnBoxPlatform : public HeadlessPlatform {
 public:
  BoxAnswer message_box(BoxKind, BoxButtons, const std::string&, const std::string& text) override {
    throw BoxShown("box: " + text);
  }
};

}  // namespace

const char* spelling_name(Spelling s) { return s == Spelling::kCompiler ? "compiler" : "fused"; }

const std::vector<Workload>& workloads() {
  using enum Spelling;
  // Each row gives the name, the spelling, the module maker, the Lua function, the loop count, and
  // a multiplier: 1 for the plain loops, kArrayAccessesPerPass or kSkipLines where one count unit
  // is a whole pass. Then come the expected script result, the expected Lua result, and whether
  // the other globals are made first.
  static const std::vector<Workload> list = {
      {"count_locals", kCompiler, count_locals<kCompiler>, "count_locals", 1000000, 1, sum_wrapped,
       sum_exact, false},
      {"count_locals", kFused, count_locals<kFused>, "count_locals", 1000000, 1, sum_wrapped,
       sum_exact, false},
      {"count_globals", kCompiler, count_globals<kCompiler>, "count_globals", 1000000, 1,
       sum_wrapped, sum_exact, false},
      {"count_globals", kFused, count_globals<kFused>, "count_globals", 1000000, 1, sum_wrapped,
       sum_exact, false},
      {"call_loop", kCompiler, call_loop<kCompiler>, "call_loop", 1000000, 1, sum_wrapped,
       sum_exact, false},
      {"call_loop", kFused, call_loop<kFused>, "call_loop", 1000000, 1, sum_wrapped, sum_exact,
       false},
      {"global_rmw", kCompiler, global_rmw<kCompiler>, "global_loop", 1000000, 1, same, same,
       false},
      {"global_rmw", kFused, global_rmw<kFused>, "global_loop", 1000000, 1, same, same, false},
      {"global_rmw_5000", kCompiler, global_rmw<kCompiler>, "global_loop", 1000000, 1, same, same,
       true},
      {"global_rmw_5000", kFused, global_rmw<kFused>, "global_loop", 1000000, 1, same, same, true},
      {"string_concat", kCompiler, string_concat<kCompiler>, "concat_loop", 1000000, 1,
       concat_length, concat_length, false},
      {"string_concat", kFused, string_concat<kFused>, "concat_loop", 1000000, 1, concat_length,
       concat_length, false},
      {"array_3d", kCompiler, array_3d<kCompiler>, "array_loop", 128, kArrayAccessesPerPass,
       cube_sum0, cube_sum1, false},
      {"array_3d", kFused, array_3d<kFused>, "array_loop", 128, kArrayAccessesPerPass, cube_sum0,
       cube_sum1, false},
      {"skip_lines", kCompiler, skip_lines, "skip_lines", 1000, kSkipLines, lines_shown,
       lines_shown, false},
  };
  return list;
}

// This is a linear search that returns the first row matching both name and spelling, or nullptr.
const Workload* find_workload(std::string_view name, Spelling spelling) {
  for (const Workload& w : workloads()) {
    if (w.name == name && w.spelling == spelling) return &w;
  }
  return nullptr;
}

// k runs from 1 to kOtherGlobals, so there are kOtherGlobals + 2 names in all.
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

// ---- The interpreter side ----

struct ScriptRun::State {
  // Members are built in order and destroyed in reverse, so the folder and platform exist before
  // the engine that uses them and outlive it. The folder is therefore removed only after the
  // engine is gone.
  TempFolder folder;
  FailOnBoxPlatform platform;
  Engine engine{platform, folder.path()};
};

// Assembly errors are joined, with their line numbers, into one exception, and nothing is written
// in that case.
ScriptRun::ScriptRun(std::string_view source) : state_(std::make_unique<State>()) {
  const vasm::Assembled out = vasm::assemble(source);
  if (!out.ok) {
    std::string errors = "vasm:";
    for (const auto& e : out.errors) errors += " " + std::to_string(e.line) + ": " + e.message;
    throw std::runtime_error(errors);
  }
  const std::string& dir = state_->folder.path();
  std::filesystem::create_directories(dir + "/scenario");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the engine can open it.
  std::ofstream(dir + "/scenario/start.mjo", std::ios::binary)
      .write(reinterpret_cast<const char*>(out.bytes.data()),
             static_cast<std::streamsize>(out.bytes.size()));
  sources_register_startup(state_->engine);
  state_->engine.interp.builtins.add(kBenchRows);
}

ScriptRun::~ScriptRun() = default;

// Globals are made in the order given, each looked up by name hash in the global scope.
void ScriptRun::make_globals(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    state_->engine.interp.globals.find_or_add(name_hash(name), kScopeGlobal, nullptr);
  }
}

// This makes a new thread 0 and re-enters start each time. run needs it first, and the timed loop
// calls it before every run, outside the clock.
void ScriptRun::prepare() {
  Engine& engine = state_->engine;
  Interp& in = engine.interp;
  in.thread = &thread_create(engine, 0);
  in.frame_time = state_->platform.now_ms();
  if (!module_enter(engine, "start")) throw std::runtime_error("the module has no entry");
}

// kTurnRestart is the only outcome accepted as an ended run; anything else after kCycleLimit
// cycles throws.
void ScriptRun::run() {
  if (run_cycle(state_->engine, kCycleLimit) != kTurnRestart) {
    throw std::runtime_error("the run did not end");
  }
}

// A string result reports its length, an int result its value, and any other type INT64_MIN. A
// missing @result throws.
int64_t ScriptRun::result() {
  const ScriptValue* v = state_->engine.interp.globals.find(name_hash("@result@GLOBAL"), nullptr);
  if (!v) throw std::runtime_error("no @result@GLOBAL");
  if (v->type == kTypeString) return static_cast<int64_t>(v->s->view().size());
  return v->type == kTypeInt ? v->i : INT64_MIN;
}

// ---- The Lua side ----

LuaRun::LuaRun() : state_(luaL_newstate(), &lua_close) {
  // state_ pairs the state with lua_close, which frees it on every exit, including the throws
  // below. luaL_newstate gives null when it cannot allocate.
  if (!state_) throw std::runtime_error("lua: no state");
  luaL_openlibs(L());
  lua_register(L(), "text", lua_text);
  if (luaL_dostring(L(), kLuaSource) != LUA_OK) throw std::runtime_error(error());
  if (luaL_dostring(L(), lua_skip_source().c_str()) != LUA_OK) throw std::runtime_error(error());
}

// The stack is left as it was found: lua_pcall consumes the function and argument, and the one
// result is popped. A non-integer result comes back as INT64_MIN.
int64_t LuaRun::call(const char* function, int64_t argument) {
  lua_getglobal(L(), function);
  lua_pushinteger(L(), argument);
  if (lua_pcall(L(), 1, 1, 0) != LUA_OK) throw std::runtime_error(error());
  const int64_t out = lua_isinteger(L(), -1) ? lua_tointeger(L(), -1) : INT64_MIN;
  lua_pop(L(), 1);
  return out;
}

// This is the same call but asks for no results, so nothing is left to pop.
void LuaRun::call_no_result(const char* function, int64_t argument) {
  lua_getglobal(L(), function);
  lua_pushinteger(L(), argument);
  if (lua_pcall(L(), 1, 0, 0) != LUA_OK) throw std::runtime_error(error());
}

// This takes the error message that lua_pcall or luaL_dostring left on top of the stack, and pops
// it.
std::string LuaRun::error() {
  std::string text = std::string("lua: ") + lua_tostring(L(), -1);
  lua_pop(L(), 1);
  return text;
}

}  // namespace vostel::bench
