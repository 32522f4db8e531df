/*
 * Gives every ScriptHost hook an answer for an engine without window, input or console: each query
 * returns false and each notification does nothing. text_show also empties the gathered message
 * text, so the text does not build up with nowhere to go.
 */
#include "script/host.h"

#include "shell/engine.h"

namespace vostel {

bool ScriptHost::text_show(Engine& engine) {
  engine.interp.pending_text.clear();
  // False: the instruction is finished and does not run again next cycle.
  return false;
}

bool ScriptHost::text_control(Engine&, std::string_view, std::span<const ScriptValue>) {
  return false;
}
void ScriptHost::thread_reset(Engine&, ScriptThread&) {}
bool ScriptHost::input_down(Engine&, int32_t) { return false; }
bool ScriptHost::input_take_press(Engine&, int32_t) { return false; }
bool ScriptHost::input_captured(Engine&) { return false; }
bool ScriptHost::input_locked(Engine&) { return false; }
bool ScriptHost::paused(Engine&) { return false; }
void ScriptHost::present(Engine&) {}
void ScriptHost::window_messages(Engine&) {}
void ScriptHost::script_error_at(Engine&, std::string_view, int32_t) {}
void ScriptHost::before_error_box(Engine&) {}
void ScriptHost::at_exit(Engine&) {}

}  // namespace vostel
