// The graphics subsystem's state, as the engine holds it: the pages and the screen (and, with
// them, the sprites once they exist). Every function of the graphics logic takes the part it
// works on; nothing here knows the engine.
#pragma once

#include "graphics/page.h"
#include "graphics/screen.h"

namespace vostel {

struct Graphics {
  Pages pages;
  Screen screen;
};

}  // namespace vostel
