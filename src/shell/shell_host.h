// The engine's answer to what the interpreter asks of the world around it (script/host.h): each
// method calls the subsystem that owns the answer. Tests that watch one of them derive from this
// and override only that.
#pragma once

#include "script/host.h"

namespace vostel {

class ShellHost : public ScriptHost {
 public:
  bool text_show(Engine& engine) override;
  bool text_control(Engine& engine, std::string_view name,
                    std::span<const ScriptValue> values) override;
  void thread_reset(Engine& engine, ScriptThread& thread) override;
  bool input_down(Engine& engine, int32_t slot) override;
  bool input_take_press(Engine& engine, int32_t slot) override;
  bool input_captured(Engine& engine) override;
  bool input_locked(Engine& engine) override;
  bool paused(Engine& engine) override;
  void present(Engine& engine) override;
  void window_messages(Engine& engine) override;
  void script_error_at(Engine& engine, std::string_view module_name, int32_t line) override;
  void before_error_box(Engine& engine) override;
  void at_exit(Engine& engine) override;
};

}  // namespace vostel
