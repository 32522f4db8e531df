// A built-in through which a test script shows what it holds: `sysp probe 1` records the value
// on top of the stack exactly as it is (type, payload, text) and how many values lie below it in
// the frame; `sysp probe 0` records only the number of values in the frame. Storing into a
// variable would convert the value first and hide the very details these tests look at.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/encoding.h"
#include "script/interp.h"
#include "shell/engine.h"
#include "support/script_test.h"

namespace vostel::test {

struct Probed {
  bool has_value = false;
  uint8_t type = kTypeInt;
  int32_t i = 0;
  float f = 0.0f;
  std::string text;  // UTF-8, for strings
  int32_t size = 0;  // a string's size (with its zero)
  const void* object = nullptr;
  int32_t below = 0;  // values of the frame under the probed one
};

// Element k of an array: the element storage runs past the length the struct declares.
inline int32_t int_at(const ScriptArray* a, uint32_t k) { return a->ints()[k]; }
inline float float_at(const ScriptArray* a, uint32_t k) { return a->floats()[k]; }
inline const ScriptString* string_at(const ScriptArray* a, uint32_t k) { return a->strings()[k]; }

inline std::vector<Probed>& probed() {
  static std::vector<Probed> seen;
  return seen;
}

inline bool probe_builtin(Engine& engine, const BuiltinCall& call) {
  const CallFrame& f = engine.interp.thread->frame();
  Probed p;
  p.below = f.top - f.base - call.argc;
  if (call.argc >= 1) {
    const ScriptValue& v = builtin_arg(engine, 1);
    p.has_value = true;
    p.type = v.type;
    p.i = static_cast<int32_t>(v.bits());
    p.f = std::bit_cast<float>(v.bits());
    if (v.type == kTypeString) {
      p.text = cp932_to_utf8_lossy(v.s->view());
      p.size = v.s->size;
      p.object = v.s;
    } else if (is_array_type(v.type)) {
      p.object = v.a;
    }
  }
  probed().push_back(p);
  push_int(engine, 0);
  return true;
}

inline constexpr BuiltinDef kProbeRows[] = {{"probe", BuiltinKind::kOrdinary, probe_builtin}};

inline void install_probe(ScriptGame& g) {
  probed().clear();
  g.engine.interp.builtins.add(kProbeRows);
}

// Runs module `start` with the probe installed and returns what the probe saw.
inline std::vector<Probed> run_probed(ScriptGame& g, const std::string& source) {
  install_probe(g);
  g.module("start", source);
  EXPECT_EQ(g.run(), kTurnRestart) << source;
  return probed();
}

// A module whose entry runs `body` and returns. In `body`, " | " separates instructions, so that
// a table row fits on one line.
inline std::string entry_module(std::string_view body) {
  std::string lines;
  for (size_t at = 0;;) {
    const size_t bar = body.find(" | ", at);
    lines += "  ";
    lines += body.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
    lines += "\n";
    if (bar == std::string_view::npos) break;
    at = bar + 3;
  }
  return ".entry main\nmain:\n" + lines + "  ret\n";
}

// Runs `setup` and then the bodies one after another in one module, each followed by a probe of
// the value it left; every body must leave exactly that one value.
inline std::vector<Probed> probe_each(ScriptGame& g, const std::vector<std::string>& bodies,
                                      const std::string& setup = "push.i 0 | pop") {
  std::string all = setup;
  for (const std::string& b : bodies) all += " | " + b + " | sysp probe 1";
  install_probe(g);
  g.module("start", entry_module(all));
  EXPECT_EQ(g.run(), kTurnRestart);
  const std::vector<Probed>& seen = probed();
  EXPECT_EQ(seen.size(), bodies.size());
  for (size_t k = 0; k < seen.size() && k < bodies.size(); ++k) {
    EXPECT_EQ(seen[k].below, 0) << bodies[k];
  }
  return seen;
}

struct IntCase {
  std::string code;
  int32_t expected;
};

inline void expect_ints(ScriptGame& g, const std::vector<IntCase>& cases,
                        const std::string& setup = "push.i 0 | pop") {
  std::vector<std::string> bodies;
  for (const IntCase& c : cases) bodies.push_back(c.code);
  const std::vector<Probed> seen = probe_each(g, bodies, setup);
  for (size_t k = 0; k < seen.size() && k < cases.size(); ++k) {
    EXPECT_EQ(seen[k].type, kTypeInt) << cases[k].code;
    EXPECT_EQ(seen[k].i, cases[k].expected) << cases[k].code;
  }
}

}  // namespace vostel::test
