#include "shell/builtin_families.h"

#include "persist/settings_builtins.h"
#include "script/general_builtins.h"
#include "script/module_builtins.h"
#include "script/report_builtins.h"
#include "script/skip_builtins.h"
#include "script/thread_builtins.h"
#include "script/variable_builtins.h"
#include "shell/engine.h"
#include "shell/main_window_builtins.h"
#include "shell/shell_builtins.h"

namespace vostel {

void builtins_register_all(Engine& engine) {
  BuiltinTable& table = engine.interp.builtins;
  table.add(module_builtins());
  table.add(variable_builtins());
  table.add(settings_builtins());
  table.add(report_builtins());
  table.add(skip_builtins());
  table.add(general_builtins());
  table.add(thread_builtins());
  table.add(shell_builtins());
  table.add(main_window_builtins());
}

}  // namespace vostel
