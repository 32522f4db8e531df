// SDL key codes to the Windows virtual-key codes the engine's scripts test for.
#pragma once

#include <cstdint>

namespace vostel {

// The virtual-key code for a key event with SDL key code `keycode` (the layout's meaning) and
// scan code `scancode` (the position); 0 when the key has none. `num_lock` decides whether the
// keypad gives digits or, as on Windows without Num Lock, the navigation keys.
int32_t virtual_key_from_sdl(int32_t keycode, int32_t scancode, bool num_lock);

}  // namespace vostel
