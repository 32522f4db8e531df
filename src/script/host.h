// What the interpreter asks of the engine around it. The script runtime sits below the window,
// the input, the text and the shell, so wherever an instruction or a built-in of this folder
// needs one of them it calls through this one interface. The shell implements it with direct
// calls into the subsystems (`ShellHost`); each method here answers "nothing there", which is
// what an engine without those subsystems gets, and a test overrides only what it watches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/value.h"

namespace vostel {

struct Engine;
struct ScriptThread;

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // ---- Message text ----
  // kOpShowText shows the text gathered so far; true when the instruction has to run
  // again in the next cycle (the page is still being written). Without a console the text is
  // dropped.
  virtual bool text_show(Engine& engine);
  // kOpTextControl: a control code with its values, first value first. True when it makes the
  // thread wait: the frame's deadline is set, and the instruction waits for it.
  virtual bool text_control(Engine& engine, std::string_view name,
                            std::span<const ScriptValue> values);

  // ---- Threads ----
  // A thread is reset or freed: what other subsystems keep for it goes.
  virtual void thread_reset(Engine& engine, ScriptThread& thread);

  // ---- Input slots of the main window ----
  // The slot is held down.
  virtual bool input_down(Engine& engine, int32_t slot);
  // The slot was pressed less than 60 ms of frame time ago; asking consumes the press.
  virtual bool input_take_press(Engine& engine, int32_t slot);
  // A thread holds the input capture.
  virtual bool input_captured(Engine& engine);
  // A script has locked the input: the slots and the Caps Lock latch read as off.
  virtual bool input_locked(Engine& engine);
  // The program is paused (its window is not active).
  virtual bool paused(Engine& engine);

  // ---- The window ----
  // Brings the picture on screen up to date (before a box covers it).
  virtual void present(Engine& engine);
  // Dispatches pending window messages (a wait that must keep the window alive).
  virtual void window_messages(Engine& engine);

  // ---- Reports ----
  // A script error is about to be reported at `line` of the module `module_name` (normalised,
  // "START.MJO"): the author's editor may show that line first.
  virtual void script_error_at(Engine& engine, std::string_view module_name, int32_t line);
  // Before an error box: the box must be visible, so full screen is left.
  virtual void before_error_box(Engine& engine);
  // The player gave up in a retry-or-quit box: release what the orderly end releases. The
  // process ends right after.
  virtual void at_exit(Engine& engine);
};

}  // namespace vostel
