/*
 * Registers the mouse built-ins in kRows; each reads or changes the window's Input, the current
 * script thread's click areas and frame handlers, or the engine's MouseTracker. Handlers are
 * script functions named by a hash taken from the call's arguments, where an omitted argument
 * means no handler (0). The two poll built-ins first replace their arguments on the stack by the
 * result 0, then gather pending presses and the pointer position and pass the handler calls that
 * click_area_poll or tracker_poll return to call_handlers.
 */
#include "shell/mouse_builtins.h"

#include "platform/platform.h"
#include "script/builtin_rows.h"
#include "script/skip.h"
#include "shell/click_areas.h"
#include "shell/engine.h"
#include "shell/main_window.h"

namespace vostel {
namespace {

// A handler (a function's name hash) among the arguments; one the call left out is none (0).
uint32_t handler_arg(Engine& engine, const BuiltinCall& call, int32_t i) {
  // Arguments are numbered from 1, so i equal to argc is still present; with argc 2, i 3 gives 0.
  return i <= call.argc ? static_cast<uint32_t>(builtin_int(engine, i)) : 0;
}

// Stack-managing built-ins leave their result 0 where the arguments were, then call handlers.
void replace_arguments_by_result(Engine& engine, const BuiltinCall& call) {
  // Pops every argument before pushing, so when the handlers run the stack holds only the result;
  // with discard nothing is pushed.
  for (int32_t i = 0; i < call.argc; ++i) pop(engine);
  if (!call.discard) push_int(engine, 0);
}

// The page keys pressed this frame as the handlers get them: 1 Page Up, 2 Page Down, 4 the
// extra button. Asking consumes the presses.
int32_t take_page_keys(Engine& engine) {
  // Each press is taken, so a later caller in the same frame sees none of them; Page Down with the
  // extra button gives 6.
  int32_t bits = 0;
  if (input_take_press(engine, kSlotPageUp)) bits |= 1;
  if (input_take_press(engine, kSlotPageDown)) bits |= 2;
  if (input_take_press(engine, kSlotExtra)) bits |= 4;
  return bits;
}

bool set_track_handlers(Engine& engine, const BuiltinCall& call, TrackButtonIndex button) {
  auto& handlers = engine.mouse->tracker.handlers[static_cast<size_t>(button)];
  for (int32_t i = 0; i < kTrackHandlerCount; ++i) {
    // Arguments 1 to 7 fill the button's handlers in TrackHandler order.
    handlers[static_cast<size_t>(i)] = handler_arg(engine, call, i + 1);
  }
  return return_int(engine, 0);
}

}  // namespace

namespace builtin {

int32_t mouse_x(Engine& engine) { return engine.window->input.snapshot.mouse_x; }
int32_t mouse_y(Engine& engine) { return engine.window->input.snapshot.mouse_y; }

int32_t mouse_buttons(Engine& engine) {
  // Bit 1 the decide slot, 2 cancel, 4 middle; decide and middle held together give 5.
  return (input_down(engine, kSlotDecide) ? 1 : 0) | (input_down(engine, kSlotCancel) ? 2 : 0) |
         (input_down(engine, kSlotMiddle) ? 4 : 0);
}

void mouse_set_pos(Engine& engine, int32_t x, int32_t y) {
  Input& input = engine.window->input;
  // Writes the live position and the snapshot alike, so mouse_x and mouse_y return the new place
  // at once.
  input.mouse_x = input.snapshot.mouse_x = x;
  input.mouse_y = input.snapshot.mouse_y = y;
}

// Answers whether the cursor was shown before the call, then restores it for a non-zero flag or
// hides it for 0.
int32_t cursor_show(Engine& engine, int32_t flag) {
  const bool shown = cursor_is_shown(engine);
  if (flag != 0) {
    cursor_restore(engine);
  } else {
    cursor_hide(engine);
  }
  return shown ? 1 : 0;
}

void input_disable(Engine& engine) { input_lock(engine); }
void input_enable(Engine& engine) { input_unlock(engine); }

// Without arguments the left button; with one, that mask; with more, the second argument.
bool click_repeat_ignore(Engine& engine, const BuiltinCall& call) {
  // With argc 1 argument 1 is the mask; with argc 3 argument 2 is, and the rest are ignored.
  const int32_t mask =
      call.argc == 0 ? int32_t{kRepeatDecide} : builtin_int(engine, call.argc == 1 ? 1 : 2);
  input_suppress_repeat(engine.window->input, static_cast<uint32_t>(mask));
  return return_int(engine, 0);
}

void click_area_add(Engine& engine, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value,
                    int32_t enter, int32_t leave, int32_t click) {
  ClickArea area;
  area.x = x;
  area.y = y;
  area.w = w;
  area.h = h;
  area.value = value;
  area.enter = static_cast<uint32_t>(enter);
  area.leave = static_cast<uint32_t>(leave);
  area.click = static_cast<uint32_t>(click);
  // The area carries the adding thread's call depth, which click_area_poll also sends with each
  // poll.
  area.depth = engine.interp.thread->depth;
  vostel::click_area_add(click_areas_of_current(engine), area);
}

void click_area_reset(Engine& engine) {
  ScriptThread& thread = *engine.interp.thread;
  // Besides releasing the thread's areas, this clears the decide, cancel and middle handlers,
  // turns skip mode off, and discards pending Page Up and Page Down presses and the input capture.
  click_areas_release_thread(engine, thread);
  auto& handlers = thread.frame().click_handlers;
  handlers[kFrameDecide] = handlers[kFrameCancel] = handlers[kFrameMiddle] = 0;
  set_skip_mode(engine, 0);
  input_take_press(engine, kSlotPageUp);
  input_take_press(engine, kSlotPageDown);
  input_capture_take(engine);
}

bool click_handlers_set(Engine& engine, const BuiltinCall& call) {
  auto& handlers = engine.interp.thread->frame().click_handlers;
  for (int32_t i = 0; i < 4; ++i) {
    handlers[static_cast<size_t>(i)] = handler_arg(engine, call, i + 1);
  }
  return return_int(engine, 0);
}

bool click_area_poll(Engine& engine, const BuiltinCall& call) {
  replace_arguments_by_result(engine, call);
  ScriptThread& thread = *engine.interp.thread;
  const Input& input = engine.window->input;
  ClickPoll poll;
  poll.x = input.snapshot.mouse_x;
  poll.y = input.snapshot.mouse_y;
  poll.depth = thread.depth;
  for (size_t i = 0; i < poll.frame_handlers.size(); ++i) {
    poll.frame_handlers[i] = thread.frame().click_handlers[i];
  }
  // Page keys are consumed only when a page-key handler is set, so otherwise the presses stay for
  // other readers.
  if (poll.frame_handlers[kFramePageKeys] != 0) poll.page_bits = take_page_keys(engine);
  poll.decide = thread.pending_decide;
  poll.cancel = thread.pending_cancel;
  poll.middle = thread.pending_middle;
  // The thread's pending clicks are copied and then cleared, so each is handed to the areas once.
  thread.pending_decide = thread.pending_cancel = thread.pending_middle = false;
  call_handlers(engine, vostel::click_area_poll(click_areas_of_current(engine), poll));
  return true;
}

bool mouse_track_start(Engine& engine, const BuiltinCall& call) {
  const Input& input = engine.window->input;
  tracker_start(engine.mouse->tracker, handler_arg(engine, call, 1), handler_arg(engine, call, 2),
                handler_arg(engine, call, 3), input.snapshot.mouse_x, input.snapshot.mouse_y);
  return return_int(engine, 0);
}

void mouse_track_stop(Engine& engine) { tracker_stop(engine.mouse->tracker); }

bool mouse_track_left(Engine& engine, const BuiltinCall& call) {
  return set_track_handlers(engine, call, kTrackLeft);
}

bool mouse_track_right(Engine& engine, const BuiltinCall& call) {
  return set_track_handlers(engine, call, kTrackRight);
}

bool mouse_track_poll(Engine& engine, const BuiltinCall& call) {
  replace_arguments_by_result(engine, call);
  MouseTracker& tracker = engine.mouse->tracker;
  const int32_t keys = tracker.key_handler != 0 ? take_page_keys(engine) : 0;
  const Input& input = engine.window->input;
  call_handlers(
      engine, tracker_poll(tracker, input.mouse_x, input.mouse_y, keys, engine.platform.now_ms()));
  return true;
}

}  // namespace builtin

namespace {

constexpr BuiltinDef kRows[] = {
    BUILTIN(mouse_x),
    BUILTIN(mouse_y),
    BUILTIN(mouse_buttons),
    BUILTIN(mouse_set_pos),
    BUILTIN(cursor_show),
    BUILTIN(input_disable),
    BUILTIN(input_enable),
    BUILTIN(click_repeat_ignore),
    BUILTIN(click_area_add),
    BUILTIN(click_area_reset),
    BUILTIN(click_handlers_set),
    BUILTIN(click_area_poll),
    BUILTIN(mouse_track_start),
    BUILTIN(mouse_track_stop),
    BUILTIN(mouse_track_left),
    BUILTIN(mouse_track_right),
    BUILTIN(mouse_track_poll),
};
// The table is checked at compile time by builtin_rows_valid.
static_assert(builtin_rows_valid(kRows));

}  // namespace

std::span<const BuiltinDef> mouse_builtins() { return kRows; }

}  // namespace vostel
