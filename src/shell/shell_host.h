// The engine's answer to what the interpreter asks of the world around it (script/host.h): each
// method calls the subsystem that owns the answer. Tests that watch one of them derive from this
// and override only that.
#pragma once

#include "script/host.h"

namespace vostel {

class ShellHost : public ScriptHost {
 public:
  void present(Engine& engine) override;
  void window_messages(Engine& engine) override;
  void before_error_box(Engine& engine) override;
  void at_exit(Engine& engine) override;
};

}  // namespace vostel
