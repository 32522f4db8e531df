// The settings built-ins as scripts call them. Unlike the string built-ins, which work on a copy
// cut at a zero byte and at 511 bytes, they hand keys to the store whole. A released game has its
// report switches off whatever the settings hold.
#include <gtest/gtest.h>

#include <string>

#include "persist/settings.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "support/scoped_env.h"
#include "support/script_test.h"
#include "support/temp_dir.h"
#include "support/value_probe.h"

namespace vostel {
namespace {

using test::expect_ints;
using test::ScriptGame;

TEST(SettingsBuiltinTest, KeysReachTheStoreWhole) {
  const std::string long_key(600, 'k');
  const std::string cut_key(511, 'k');
  const struct {
    std::string set_key;  // the key written with 7
    std::string get_key;  // the key read back, -1 when missing
    int32_t expected;
  } cases[] = {
      {long_key, long_key, 7},
      {long_key, cut_key, -1},
      {R"(a\x00b)", R"(a\x00b)", 7},
      {R"(a\x00b)", "a", -1},
  };
  for (const auto& c : cases) {
    test::TempDir registry;
    const test::ScopedEnv root("VOSTEL_REGISTRY_ROOT", registry.path());
    test::ScriptGame g;
    env_load_text(g.engine, "REG_GLOBAL Maker\nREG_LOCAL Game\n");
    g.module("start",
             ".entry main\nmain:\n"
             "  push.i 7\n  push.s \"" +
                 c.set_key +
                 "\"\n  sysp registry_set_int 2\n"
                 "  push.i -1\n  push.s \"" +
                 c.get_key +
                 "\"\n  sys registry_get_int 2\n"
                 "  stp.i @got@GLOBAL\n  ret\n");
    EXPECT_EQ(g.run(), kTurnRestart);
    EXPECT_EQ(g.global_int("@got@GLOBAL"), c.expected) << c.set_key << " / " << c.get_key;
  }
}

TEST(SettingsBuiltinTest, ReportSwitchesAreOffInReleaseMode) {
  const struct {
    bool release;
    int32_t voice, pic;
    int32_t expected_voice, expected_pic;
  } cases[] = {
      {false, 1, 0, 1, 0},
      {false, 0, 1, 0, 1},
      {true, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    ScriptGame g;
    g.prepare_sources();
    g.engine.sources->release_mode = c.release;
    g.engine.settings->report_no_voice = c.voice;
    g.engine.settings->report_no_pic = c.pic;
    expect_ints(
        g, {{"sys report_no_voice 0", c.expected_voice}, {"sys report_no_pic 0", c.expected_pic}});
  }
}

}  // namespace
}  // namespace vostel
