// The run cycle as the rest of the engine sees it: waiting built-ins, thread order, frames,
// input events and skip targets, sleeping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "resource/environment.h"
#include "script/interp.h"
#include "script/skip.h"
#include "shell/run_cycle.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "support/script_test.h"

namespace vostel {
namespace {

using test::ScriptGame;

// A waiting built-in: wait(ms) finishes once the frame time has reached the start plus ms,
// keeping its deadline in the frame as the engine's waits do; its result is the number of
// times it ran.
bool test_wait(Engine& engine, const BuiltinCall&) {
  CallFrame& f = engine.interp.thread->frame();
  const int32_t ms = builtin_arg(engine, 1).i;
  if (f.wait_until == 0) {
    f.wait_until = static_cast<int32_t>(frame_time(engine)) + ms;
    f.wait_aux = 1;
    return false;
  }
  ++f.wait_aux;
  if (static_cast<int32_t>(frame_time(engine) - static_cast<uint32_t>(f.wait_until)) < 0) {
    return false;
  }
  const int32_t runs = f.wait_aux;
  f.wait_until = 0;
  f.wait_aux = 0;
  push_int(engine, runs);
  return true;
}

// Records the current thread's stack depth, to show that waiting keeps the arguments.
bool test_depth(Engine& engine, const BuiltinCall&) {
  const CallFrame& f = engine.interp.thread->frame();
  push_int(engine, f.top - f.base);
  return true;
}

constexpr BuiltinDef kTestBuiltins[] = {
    {"test_wait", BuiltinKind::kWaiting, test_wait},
    {"test_depth", BuiltinKind::kOrdinary, test_depth},
};

// Runs the game cycle by cycle; a decide press reaches the threads at the end of cycle `n`, as
// the input side would hand over a click made during that cycle.
int32_t run_with_decide_after(ScriptGame& g, int n) {
  g.prepare();
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    const int32_t end = run_cycle(g.engine, 1);
    if (end != kTurnRun) return end;
    if (cycle == n) deliver_presses(g.engine, Presses{.decide = true});
  }
  return kTurnRun;
}

TEST(ScriptRunCycleTest, AWaitingBuiltInRunsOncePerCycleUntilItsTimeHasCome) {
  ScriptGame g;
  g.engine.interp.builtins.add(kTestBuiltins);
  g.module("start", R"(
.entry main
main:
  push.i 100
  sys test_wait 1
  stp.i @runs@GLOBAL
  push.i 0
  sys test_wait 1
  stp.i @runs0@GLOBAL
  ret
)");
  const uint32_t start = g.platform.now_ms();
  EXPECT_EQ(g.run(), kTurnRestart) << g.box_texts();
  // Each cycle sleeps at most 2 ms while a deadline is pending: 100 ms take about 50 cycles.
  EXPECT_GE(g.global_int("@runs@GLOBAL"), 40);
  EXPECT_LE(g.global_int("@runs@GLOBAL"), 52);
  EXPECT_EQ(g.global_int("@runs0@GLOBAL"), 2);  // a wait of 0 finishes in the next cycle
  EXPECT_GE(g.platform.now_ms() - start, 100u);
  EXPECT_LE(g.platform.now_ms() - start, 110u);
}

TEST(ScriptRunCycleTest, FramesAreComposedWhenDueAndThinnedWhileSkipping) {
  // AGGSKIP 1 composes every second due frame while skipping, 5 (and more) every fourth.
  // (AGGSKIP, the divisor it gives)
  const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 4}, {-3, 1}};
  for (const auto& [aggskip, divisor] : cases) {
    ScriptGame g;
    g.engine.interp.builtins.add(kTestBuiltins);
    g.module("start", ".entry main\nmain:\n  push.i 22\n  sysp test_wait 1\n  ret\n");
    g.engine.skip->skip_all = true;
    env_load_text(g.engine, "AGGSKIP " + std::to_string(aggskip) + "\n");
    create_window(g.engine);
    g.prepare();
    // The picture changes every cycle, so each composed frame reaches the window.
    int32_t end = kTurnRun;
    for (int cycle = 0; cycle < 1000 && end == kTurnRun; ++cycle) {
      page_changed(g.engine, g.engine.graphics->screen.front, PageRect{0, 0, 1, 1});
      end = run_cycle(g.engine, 1);
    }
    EXPECT_EQ(end, kTurnRestart);
    const int frames = static_cast<int>(g.engine.interp.frame_counter);
    const auto composed = static_cast<int>(g.platform.frames_presented());
    EXPECT_GE(frames, 10) << aggskip;
    EXPECT_EQ(composed, (frames + divisor - 1) / divisor) << aggskip;
  }
}

TEST(ScriptRunCycleTest, DecideEventsTakeForwardSkipTargetsInAnyFrame) {
  ScriptGame g;
  g.engine.interp.builtins.add(kTestBuiltins);
  // Frame 0 sets a forward decide target and calls a function that waits; the click makes
  // frame 0 jump while frame 1 keeps waiting until it returns into frame 0's new place.
  g.module("start", R"(
.entry main
.function $inner@GLOBAL
  skip.decide back
back:
  push.i 1000
  sys test_wait 1
  stp.i @inner_done@GLOBAL
  push.i 0
  ret
main:
  skip.decide skipped
  call $inner@GLOBAL 0
  pop
  push.i 1
  stp.i @not_skipped@GLOBAL
  ret
skipped:
  push.i 1
  stp.i @skipped@GLOBAL
  ret
)");
  EXPECT_EQ(run_with_decide_after(g, 5), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@skipped@GLOBAL"), 1);
  EXPECT_EQ(g.global("@not_skipped@GLOBAL"), nullptr);
  // The inner frame's target lay behind its code, so it went on waiting.
  EXPECT_GT(g.global_int("@inner_done@GLOBAL"), 400);
}

TEST(ScriptRunCycleTest, APendingDecideIsTakenWhenATargetIsSet) {
  ScriptGame g;
  g.engine.interp.builtins.add(kTestBuiltins);
  g.module("start", R"(
.entry main
main:
  push.i 50
  sysp test_wait 1
  skip.decide taken
  push.i 1
  stp.i @missed@GLOBAL
  ret
taken:
  push.i 1
  stp.i @taken@GLOBAL
  ret
)");
  // Pressed while nothing waits for it: it stays pending.
  EXPECT_EQ(run_with_decide_after(g, 3), kTurnRestart) << g.box_texts();
  EXPECT_EQ(g.global_int("@taken@GLOBAL"), 1);
  EXPECT_EQ(g.global("@missed@GLOBAL"), nullptr);
}

TEST(ScriptRunCycleTest, CatchUpHoldsTheFrameTimeForHalfASecondAtMost) {
  ScriptGame g;
  g.module("start", ".entry main\nmain:\n  jmp main\n");
  g.prepare();
  Interp& in = g.engine.interp;
  in.instruction_budget = 10;  // each turn yields after a few instructions
  in.catch_up = true;
  const uint32_t held = in.frame_time;
  std::vector<uint32_t> seen;
  for (int cycle = 0; cycle < 600; ++cycle) {
    ASSERT_EQ(run_cycle(g.engine, 1), kTurnRun);
    seen.push_back(in.frame_time);
  }
  ASSERT_GT(seen.size(), 550u);
  EXPECT_EQ(seen[10], held);
  // The clock moves a millisecond a cycle: after 501 the frame time runs again.
  EXPECT_EQ(seen[499], held);
  EXPECT_GT(seen[560], held);
  EXPECT_FALSE(in.catch_up);
}

}  // namespace
}  // namespace vostel
