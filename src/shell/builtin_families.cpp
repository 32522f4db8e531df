/*
 * Gathers the built-in tables of every subsystem into one list and hands them to the interpreter's
 * built-in table. builtin_families returns the list in a fixed order. builtins_register_all walks
 * that list and adds each family to the engine's interpreter in turn.
 */
#include "shell/builtin_families.h"

#include "graphics/grp_builtins.h"
#include "graphics/grp_copy_builtins.h"
#include "graphics/grp_effect_builtins.h"
#include "graphics/page_builtins.h"
#include "graphics/picture_builtins.h"
#include "graphics/screen_builtins.h"
#include "graphics/sprite_builtins.h"
#include "mahjong/maj_builtins.h"
#include "movie/movie_builtins.h"
#include "persist/save_builtins.h"
#include "persist/settings_builtins.h"
#include "script/general_builtins.h"
#include "script/module_builtins.h"
#include "script/report_builtins.h"
#include "script/skip_builtins.h"
#include "script/thread_builtins.h"
#include "script/variable_builtins.h"
#include "shell/dev_aids_builtins.h"
#include "shell/dialog_builtins.h"
#include "shell/engine.h"
#include "shell/main_window_builtins.h"
#include "shell/mouse_builtins.h"
#include "shell/shell_builtins.h"
#include "sound/sound_builtins.h"
#include "text/console_builtins.h"
#include "text/text_builtins.h"

namespace vostel {

// The vector is built anew on each call and holds only spans, which are views of the families'
// rows and not copies of them.
std::vector<std::span<const BuiltinDef>> builtin_families() {
  return {module_builtins(),     variable_builtins(),    settings_builtins(), report_builtins(),
          skip_builtins(),       general_builtins(),     thread_builtins(),   shell_builtins(),
          page_builtins(),       screen_builtins(),      grp_builtins(),      grp_copy_builtins(),
          grp_effect_builtins(), main_window_builtins(), picture_builtins(),  sprite_builtins(),
          maj_builtins(),        text_builtins(),        console_builtins(),  dev_aids_builtins(),
          sound_builtins(),      mouse_builtins(),       save_builtins(),     movie_builtins(),
          dialog_builtins()};
}

void builtins_register_all(Engine& engine) {
  // There is one add call per family, made in the order the list gives.
  for (const auto& family : builtin_families()) engine.interp.builtins.add(family);
}

}  // namespace vostel
