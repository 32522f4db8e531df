#include "shell/click_area_list.h"

#include <algorithm>

namespace vostel {
namespace {

// The areas newest first: the one added last lies on top.
struct NewestFirst {
  std::vector<ClickArea>& areas;
  auto begin() const { return areas.rbegin(); }
  auto end() const { return areas.rend(); }
};

}  // namespace

void add_handler_call(std::vector<HandlerCall>& calls, uint32_t function,
                      std::initializer_list<int32_t> args) {
  if (function == 0) return;
  HandlerCall call;
  call.function = function;
  call.argc = static_cast<int32_t>(std::min(args.size(), call.args.size()));
  std::copy_n(args.begin(), call.argc, call.args.begin());
  calls.push_back(call);
}

void click_area_add(ClickAreaList& list, const ClickArea& area) {
  ClickArea added = area;
  added.state = kAreaOutside;
  list.areas.push_back(added);
}

std::vector<HandlerCall> click_area_poll(ClickAreaList& list, const ClickPoll& poll) {
  std::vector<HandlerCall> calls;
  const auto& handlers = poll.frame_handlers;
  if (handlers[kFramePageKeys] != 0 && poll.page_bits != 0) {
    add_handler_call(calls, handlers[kFramePageKeys], {poll.x, poll.y, poll.page_bits});
  }
  const NewestFirst newest_first{list.areas};
  if (poll.decide) {
    bool clicked = false;
    for (ClickArea& a : newest_first) {
      if (a.depth < poll.depth || a.state != kAreaInside) continue;
      add_handler_call(calls, a.click, {a.x, a.y, a.w, a.h, a.value});
      a.state = kAreaClicked;
      clicked = true;
    }
    if (!clicked) add_handler_call(calls, handlers[kFrameDecide], {poll.x, poll.y});
  }
  if (poll.cancel) add_handler_call(calls, handlers[kFrameCancel], {poll.x, poll.y});
  if (poll.middle) add_handler_call(calls, handlers[kFrameMiddle], {poll.x, poll.y});
  // At most one change of hover a poll: a leave first, and an enter only when no area is
  // entered any more, so that of overlapping areas only one is ever inside.
  bool any_inside = false;
  for (ClickArea& a : newest_first) {
    if (a.state == kAreaOutside) continue;
    if (!a.contains(poll.x, poll.y)) {
      add_handler_call(calls, a.leave, {a.x, a.y, a.w, a.h, a.value});
      a.state = kAreaOutside;
      return calls;
    }
    any_inside = true;
  }
  if (any_inside) return calls;
  for (ClickArea& a : newest_first) {
    if (a.depth < poll.depth || !a.contains(poll.x, poll.y)) continue;
    add_handler_call(calls, a.enter, {a.x, a.y, a.w, a.h, a.value});
    a.state = kAreaInside;
    break;
  }
  return calls;
}

}  // namespace vostel
