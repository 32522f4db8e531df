// The graphics subsystem's state, as the engine holds it: the pages, the screen, the pictures
// and the sprites. Every function of the graphics logic takes the part it
// works on; nothing here knows the engine.
#pragma once

#include "graphics/images.h"
#include "graphics/page.h"
#include "graphics/screen.h"
#include "graphics/sprite.h"

namespace vostel {

struct Graphics {
  Pages pages;
  Screen screen;
  Images images;  // the picture cache and the memos of the picture loader
  Sprites sprites;
};

}  // namespace vostel
