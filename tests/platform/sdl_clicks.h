// A left click as a window gets it from the player: the pointer moved to (x, y), the button
// pressed and released there, queued for the back end's next look at its events.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>

#include <cstdint>

namespace vostel::test {

// False when SDL's queue refused one of the events.
inline bool push_left_click(uint32_t window_id, int x, int y) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = window_id;
  move.motion.x = x;
  move.motion.y = y;
  bool queued = SDL_PushEvent(&move) == 1;
  for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    queued = SDL_PushEvent(&e) == 1 && queued;
  }
  return queued;
}

}  // namespace vostel::test
