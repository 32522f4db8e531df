// The debugger link with the real program: the test plays the debugger and drives a headless
// vostel run over the socket.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "debugger/debug_client.h"
#include "support/game_folder.h"
#include "support/scoped_env.h"

// Declared so that posix_spawn below hands the engine this process's environment as it stands at
// the spawn, after the runtime directory has been set.
extern char** environ;

namespace vostel {
namespace {

using test::DebugClient;
using test::DebugStop;

TEST(DebuggerProgramTest, AttachesBreaksReadsAndLetsTheGameEnd) {
  test::TempDir runtime;
  const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.path());

  test::GameFolder game;
  game.module("start", R"(
.lines 20
.entry main
.function $init@GLOBAL
  line 2
  push.i 0
  ret
main:
  line 5
  push.i 41
  stp.i @answer@GLOBAL
  line 7
  load.i @answer@GLOBAL preinc
  pop
  line 9
  sysp system_end 0
)");
  // The client listens before the engine is spawned, so the engine finds the socket when it
  // starts.
  DebugClient client(test::unique_debug_number());
  std::vector<std::string> args{VOSTEL_BINARY, "--headless",      "--virtual-clock", "--exit-after",
                                "60000",       client.argument(), game.dir.path()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, VOSTEL_BINARY, nullptr, nullptr, argv.data(), environ), 0);

  ASSERT_TRUE(client.attach());
  ASSERT_TRUE(client.answer_wait());
  EXPECT_EQ(client.stop(), (DebugStop{"START.MJO", 2}));  // the first line reached: $init
  EXPECT_EQ(client.add_breakpoint("START.MJO", 7), 0);
  client.request(kDebugContinue);
  EXPECT_EQ(client.stop(), (DebugStop{"START.MJO", 7}));
  const auto answer = client.variable("@answer@GLOBAL");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->payload, 41u);
  client.request(kDebugStepNext);
  EXPECT_EQ(client.stop(), (DebugStop{"START.MJO", 9}));
  EXPECT_EQ(client.variable("@answer@GLOBAL")->payload, 42u);
  client.request(kDebugContinue);
  EXPECT_TRUE(client.expect_exit());
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vostel
