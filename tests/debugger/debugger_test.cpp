// The debugger link seen from the debugger's side: the engine runs a small game on this thread,
// the test client on another one plays the debugger over the socket.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "debugger/debug_client.h"
#include "resource/sources.h"
#include "script/debugger.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/report.h"
#include "support/script_test.h"
#include "support/test_host.h"

namespace vostel {
namespace {

using test::DebugClient;
using test::DebugStop;
using test::DebugValue;
using test::ScriptGame;
using ::testing::HasSubstr;

// main runs at depth 0 (lines 1-5), sub at depth 1 (10-12), leaf at depth 2 (20); main calls
// sub twice, with 5 and with 6.
constexpr char kGame[] = R"(
.lines 30
.entry main
main:
  line 1
  push.i 7
  stp.i @g@GLOBAL
  push.f 2.5
  stp.f @f@GLOBAL
  line 2
  push.s "hello"
  stp.s @name@GLOBAL
  push.i 3
  sys int_array_create 1
  stp.ia @arr@GLOBAL
  line 3
  push.i 5
  callp $sub@GLOBAL 1
  line 4
  push.i 6
  callp $sub@GLOBAL 1
  line 5
  ret
.function $sub@GLOBAL
  args int
  locals int str
  line 10
  push.i 42
  stp.i _x slot=0
  push.s "local text"
  stp.s _t slot=1
  line 11
  callp $leaf@GLOBAL 0
  line 12
  ret
.function $leaf@GLOBAL
  line 20
  ret
)";

// The name under which the engine reports and hashes the module that the tests load as "start".
constexpr char kModule[] = "START.MJO";

// Runs the game with `debugger_side` playing the debugger on a second thread. The client's
// connection is closed when its side ends, so a failing side can never leave the engine waiting.
void run_with_debugger(ScriptGame& g, const std::function<void(DebugClient&)>& debugger_side) {
  // The client is listening before debugger_attach below connects to it from this thread.
  DebugClient client(test::unique_debug_number());
  // The debugger side needs its own thread because the engine runs the game on this one, and each
  // side waits on the other.
  std::thread side([&] {
    debugger_side(client);
    // Also reached when a failed ASSERT returns early from the side, so the engine always sees the
    // link end instead of waiting on it.
    client.close();
  });
  EXPECT_TRUE(debugger_attach(g.engine, client.argument()));
  EXPECT_EQ(g.run(), kTurnRestart);
  debugger_detach(g.engine);
  // Joined only after the run and the detach, so the client outlives every use the thread makes of
  // it.
  side.join();
}

std::string debug_log_text(ScriptGame& g) {
  const auto path = writable_path(g.engine, "debugout.log");
  // An empty text when there is no writable path or no log was written, so a HasSubstr check fails
  // plainly instead of reading a missing file.
  return path && test::file_exists(*path) ? test::read_file(*path) : std::string();
}

TEST(DebuggerTest, BreakpointStopReadsVariablesAndStringIdsDieWhenTheScriptGoesOn) {
  ScriptGame g;
  g.module("start", kGame);
  // Attaching empties the table: this one must never stop the script.
  debugger_message(g.engine, kDebugBreakAdd, static_cast<int32_t>(name_hash(kModule)), 2);
  run_with_debugger(g, [](DebugClient& c) {
    ASSERT_TRUE(c.attach());
    // The handle in the announcement is the engine's process id, and here the engine runs in this
    // process.
    EXPECT_EQ(c.engine_handle(), static_cast<int32_t>(::getpid()));
    ASSERT_TRUE(c.answer_wait());
    // After attaching the engine stops at the first line it reaches.
    EXPECT_EQ(c.stop(), (DebugStop{kModule, 1}));
    EXPECT_EQ(c.add_breakpoint(kModule, 11), 0);
    EXPECT_EQ(c.add_breakpoint(kModule, 11), 1);  // already there
    EXPECT_EQ(c.remove_breakpoint(kModule, 99), 1);
    c.request(kDebugContinue);

    ASSERT_EQ(c.stop(), (DebugStop{kModule, 11}));
    struct Expected {
      const char* name;
      DebugValue value;
    };
    const Expected globals[] = {
        {"@g@GLOBAL", {name_hash("@g@GLOBAL"), kTypeInt, kScopeGlobal, 7}},
        {"@f@GLOBAL",
         {name_hash("@f@GLOBAL"), kTypeFloat, kScopeGlobal, std::bit_cast<uint32_t>(2.5f)}},
        {"@arr@GLOBAL", {name_hash("@arr@GLOBAL"), kTypeIntArray, kScopeGlobal, 0}},
    };
    for (const Expected& e : globals) EXPECT_EQ(c.variable(e.name), e.value) << e.name;
    EXPECT_EQ(c.variable("@missing@GLOBAL"), std::nullopt);
    // kDebugPayload answers the payload as its result, and 0 for an unknown name rather than the
    // -1 that the value queries use.
    EXPECT_EQ(c.request(kDebugPayload, static_cast<int32_t>(name_hash("@g@GLOBAL"))), 7);
    EXPECT_EQ(c.request(kDebugPayload, static_cast<int32_t>(name_hash("@missing@GLOBAL"))), 0);

    const auto name = c.variable("@name@GLOBAL");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type, kTypeString);
    ASSERT_NE(name->payload, 0u);
    EXPECT_EQ(c.text(name->payload), "hello");
    EXPECT_EQ(c.variable("@name@GLOBAL")->payload, name->payload);  // one string, one id

    const auto x = c.local(0);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->type, kTypeInt);
    EXPECT_EQ(x->scope, kScopeLocal);
    EXPECT_EQ(x->payload, 42u);
    EXPECT_EQ(c.request(kDebugLocalPayload, 0), 42);
    EXPECT_EQ(c.local(-2)->payload, 5u);  // the argument, below the frame's base
    const auto t = c.local(1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, kTypeString);
    EXPECT_EQ(c.text(t->payload), "local text");
    EXPECT_EQ(c.request(kDebugLocalPayload, 1), static_cast<int32_t>(t->payload));
    // Slots past the locals, and far below the frame's base, are refused.
    EXPECT_EQ(c.local(99), std::nullopt);
    EXPECT_EQ(c.local(-100000), std::nullopt);
    // An id that was never handed out resolves to nothing.
    EXPECT_EQ(c.text(12345), std::nullopt);
    c.request(kDebugContinue);

    // The second call of sub: what the first stop reported is gone.
    ASSERT_EQ(c.stop(), (DebugStop{kModule, 11}));
    // Continuing drops the string ids of the previous stop, so the same text is handed a new id at
    // this one.
    EXPECT_EQ(c.text(name->payload), std::nullopt);
    EXPECT_EQ(c.text(t->payload), std::nullopt);
    EXPECT_EQ(c.local(-2)->payload, 6u);
    const auto again = c.variable("@name@GLOBAL");
    ASSERT_TRUE(again);
    EXPECT_NE(again->payload, name->payload);
    EXPECT_EQ(c.text(again->payload), "hello");
    EXPECT_EQ(c.remove_breakpoint(kModule, 11), 0);
    c.request(kDebugContinue);
    EXPECT_TRUE(c.expect_exit());
  });
  // No message box was shown during the whole run, and the engine's string table is left empty
  // afterwards.
  EXPECT_EQ(g.box_texts(), "");
  EXPECT_TRUE(g.engine.debugger->strings.empty());
}

TEST(DebuggerTest, SteppingStopsWhereItsModeAndTheCallDepthSay) {
  struct Case {
    int32_t from;
    DebugMessage step;
    int32_t to;  // 0: runs to the end
  };
  // The cases show each mode. Next stops at the next line reached at any depth (3 goes to 10, and
  // 20 goes to 12). Over stops only at the same depth or a shallower one (3 goes to 4, skipping
  // sub). Deeper stops only at a deeper depth (1 goes to 10, skipping 2 and 3). From 20, at the
  // deepest depth, Deeper runs to the end.
  const Case cases[] = {
      {1, kDebugStepNext, 2},    {1, kDebugStepDeeper, 10}, {3, kDebugStepNext, 10},
      {3, kDebugStepOver, 4},    {11, kDebugStepOver, 12},  {11, kDebugStepDeeper, 20},
      {12, kDebugStepOver, 4},   {20, kDebugStepNext, 12},  {20, kDebugStepOver, 12},
      {20, kDebugStepDeeper, 0}, {5, kDebugStepNext, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " " + std::to_string(k.step));
    ScriptGame g;
    g.module("start", kGame);
    run_with_debugger(g, [&](DebugClient& c) {
      ASSERT_TRUE(c.attach());
      ASSERT_TRUE(c.answer_wait());
      ASSERT_EQ(c.stop(), (DebugStop{kModule, 1}));
      if (k.from != 1) {
        EXPECT_EQ(c.add_breakpoint(kModule, k.from), 0);
        c.request(kDebugContinue);
        ASSERT_EQ(c.stop(), (DebugStop{kModule, k.from}));
        EXPECT_EQ(c.remove_breakpoint(kModule, k.from), 0);
      }
      c.request(k.step);
      if (k.to != 0) {
        ASSERT_EQ(c.stop(), (DebugStop{kModule, k.to}));
        // No breakpoint is left, so after this stop the game runs to its end.
        c.request(kDebugContinue);
      }
      EXPECT_TRUE(c.expect_exit());
    });
  }
}

// Ends the thread's turn once, like every waiting built-in that has to wait.
bool test_yield(Engine& engine, const BuiltinCall&) {
  // On the first call wait_aux is 0, so it is set and false ends the turn. On the next call it is
  // cleared, so the following use starts over, and the result 0 is pushed.
  CallFrame& f = engine.interp.thread->frame();
  if (f.wait_aux == 0) {
    f.wait_aux = 1;
    return false;
  }
  f.wait_aux = 0;
  push_int(engine, 0);
  return true;
}

constexpr BuiltinDef kTestBuiltins[] = {{"test_yield", BuiltinKind::kWaiting, test_yield}};

TEST(DebuggerTest, AStepStaysInTheThreadItWasTakenIn) {
  ScriptGame g;
  g.engine.interp.builtins.add(kTestBuiltins);
  g.module("start", R"(
.entry main
main:
  line 1
  sysp test_yield 0
  line 2
  sysp test_yield 0
  line 3
  ret
.function $other@GLOBAL
  line 30
  sysp test_yield 0
  line 31
  ret
)");
  g.prepare("start");
  // A second thread, run before thread 0 in every cycle.
  ScriptThread* main_thread = g.engine.interp.thread;
  ScriptThread& other = thread_create(g.engine, std::nullopt);
  const CodeRef entry = module_lookup_function(g.engine, name_hash("$other@GLOBAL"), nullptr);
  ASSERT_TRUE(entry.address);
  // The second thread starts in $other instead of at the module's entry.
  other.frames[0].code = entry.address;
  other.frames[0].body = entry.body;
  g.engine.interp.thread = main_thread;
  run_with_debugger(g, [](DebugClient& c) {
    ASSERT_TRUE(c.attach());
    ASSERT_TRUE(c.answer_wait());
    // The break after attaching stops in whichever thread comes first.
    ASSERT_EQ(c.stop(), (DebugStop{kModule, 30}));
    // The step is tied to the thread that stopped, so thread 0's lines do not count as the next
    // line.
    c.request(kDebugStepNext);
    // Thread 0 passes line 1 meanwhile without stopping.
    ASSERT_EQ(c.stop(), (DebugStop{kModule, 31}));
    c.request(kDebugStepNext);  // the thread ends: lines 2 and 3 of thread 0 do not stop
    EXPECT_TRUE(c.expect_exit());
  });
}

// With no stop in progress, each step and continue message answers 0, counts no acknowledgement
// and sets no step flag.
TEST(DebuggerTest, SteppingIsTakenOnlyWhileStopped) {
  ScriptGame g;
  for (const DebugMessage m : {kDebugStepOver, kDebugStepNext, kDebugStepDeeper, kDebugContinue}) {
    EXPECT_EQ(debugger_message(g.engine, m, 0, 0), 0);
  }
  EXPECT_EQ(g.engine.debugger->acks, 0);
  EXPECT_FALSE(g.engine.debugger->step_next || g.engine.debugger->step_over ||
               g.engine.debugger->step_deeper);
}

TEST(DebuggerTest, TheTableHoldsSixtyFourBreakpointsInInsertionOrder) {
  ScriptGame g;
  const int32_t hash = static_cast<int32_t>(name_hash(kModule));
  for (int32_t line = 100; line < 164; ++line) {
    EXPECT_EQ(debugger_message(g.engine, kDebugBreakAdd, hash, line), 0);
  }
  EXPECT_EQ(g.box_texts(), "");
  // The 65th distinct entry is refused with 1 and a single error box.
  EXPECT_EQ(debugger_message(g.engine, kDebugBreakAdd, hash, 164), 1);
  ASSERT_EQ(g.platform.boxes().size(), 1u);
  EXPECT_EQ(g.platform.boxes()[0].kind, BoxKind::kError);
  EXPECT_EQ(g.platform.boxes()[0].text, "BreakPointが多すぎます。");
  EXPECT_EQ(debugger_message(g.engine, kDebugBreakAdd, hash, 100), 1);  // present: no box
  EXPECT_EQ(g.platform.boxes().size(), 1u);

  EXPECT_EQ(debugger_message(g.engine, kDebugBreakRemove, hash, 100), 0);
  EXPECT_EQ(debugger_message(g.engine, kDebugBreakRemove, hash, 100), 1);
  EXPECT_EQ(debugger_message(g.engine, kDebugBreakAdd, hash, 164), 0);
  const auto& table = g.engine.debugger->breakpoints;
  ASSERT_EQ(table.size(), kBreakpointMax);
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].line, 101 + int32_t(i));

  debugger_message(g.engine, kDebugBreakClear, 0, 0);
  EXPECT_TRUE(table.empty());
}

TEST(DebuggerTest, TheSocketNumberIsReadStrictly) {
  struct Case {
    const char* argument;
    std::optional<uint64_t> number;
  };
  // The rules these cases show: the argument may sit inside a longer command line, leading zeros
  // are allowed, and thirteen digits at most are read. Zero, a sign, trailing letters, other
  // characters and a lower-case prefix are all refused.
  const Case cases[] = {
      {"/DEBUG:42", 42},
      {"vostel /DEBUG:7 -x", 7},
      {"/DEBUG:0042", 42},
      {"/DEBUG:1234567890123", 1234567890123},  // thirteen digits
      {"/DEBUG:12345678901234", std::nullopt},  // fourteen
      {"/DEBUG:0", std::nullopt},
      {"/DEBUG:", std::nullopt},
      {"/DEBUG:-5", std::nullopt},
      {"/DEBUG:12ab", std::nullopt},
      {"/DEBUG:../x", std::nullopt},
      {"/debug:5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(debugger_number(c.argument), c.number) << c.argument;
}

TEST(DebuggerTest, OnlyAPeerOfOurOwnUserIsAccepted) {
  int pair[2];
  // Both ends of a socketpair belong to this process, so the peer's user is our own effective
  // user; a pipe has no socket peer at all.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const UniqueFd a(pair[0]);
  const UniqueFd b(pair[1]);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const UniqueFd r(pipe_ends[0]);
  const UniqueFd w(pipe_ends[1]);
  EXPECT_TRUE(debugger_peer_allowed(a.get(), ::geteuid()));
  EXPECT_FALSE(debugger_peer_allowed(a.get(), ::geteuid() + 1));
  EXPECT_FALSE(debugger_peer_allowed(r.get(), ::geteuid()));  // no peer at all
}

TEST(DebuggerTest, WithoutAListenerTheGameRunsAloneAndTheLogSaysWhy) {
  ScriptGame g;
  g.module("start", kGame);
  // No client is created for this number, so nothing listens on it: the attach fails and the game
  // runs alone to its end.
  const std::string argument = "/DEBUG:" + std::to_string(test::unique_debug_number());
  EXPECT_FALSE(debugger_attach(g.engine, argument));
  EXPECT_FALSE(g.engine.debugger->attached());
  EXPECT_EQ(g.run(), kTurnRestart);
  EXPECT_EQ(g.global_int("@g@GLOBAL"), 7);
  EXPECT_THAT(debug_log_text(g), HasSubstr("cannot be reached"));
}

TEST(DebuggerTest, ADebuggerThatHangsUpLetsTheScriptGoOn) {
  ScriptGame g;
  g.module("start", kGame);
  // The side returns after the first stop without continuing, and run_with_debugger then closes
  // the link while the engine waits.
  run_with_debugger(g, [](DebugClient& c) {
    ASSERT_TRUE(c.attach());
    ASSERT_TRUE(c.answer_wait());
    EXPECT_EQ(c.stop(), (DebugStop{kModule, 1}));
    // Closed while the engine waits at line 1.
  });
  EXPECT_EQ(g.global_int("@g@GLOBAL"), 7);
  EXPECT_FALSE(g.engine.debugger->attached());
  EXPECT_THAT(debug_log_text(g), HasSubstr("closed by the debugger"));
}

TEST(DebuggerDeathTest, NoAcknowledgementAndNoToTheQuestionEndWithExitCode1) {
  // The threadsafe style runs the statement in a fresh process, which this statement needs because
  // it starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each unacknowledged wait makes the engine ask a yes/no question. The on_exit hook prints the
  // count of those questions and the first box's text to stderr, where the matcher looks for them.
  // The later _Exit(3) makes any other way out of the attach fail, because its code is not 1.
  EXPECT_EXIT(
      {
        ScriptGame g;
        // Yes waits once more; No gives up.
        g.platform.queue_box_answer(BoxAnswer::kYes);
        g.platform.queue_box_answer(BoxAnswer::kNo);
        test::test_host(g.engine).on_exit = [&g](Engine&) {
          int questions = 0;
          for (const BoxRecord& b : g.platform.boxes()) {
            // Only error boxes with Yes and No buttons are counted as the question.
            if (b.kind == BoxKind::kError && b.buttons == BoxButtons::kYesNo) ++questions;
          }
          std::fprintf(stderr, "questions=%d %s\n", questions, g.platform.boxes()[0].text.c_str());
        };
        DebugClient client(test::unique_debug_number());
        std::thread side([&] {
          // Answers both waits, acknowledges neither.
          if (client.attach() && client.answer_wait(false) && client.answer_wait(false)) {
            // The side only ends once the engine has given up on it, keeping the link open until
            // then.
            client.expect_exit();
          }
          client.close();
        });
        side.detach();
        debugger_attach(g.engine, client.argument());
        std::_Exit(3);  // the wait must not end any other way
      },
      ::testing::ExitedWithCode(1),
      "questions=2 デバッガが応答していません。もう１０秒待ちますか？");
}

}  // namespace
}  // namespace vostel
