// The one object that owns the state of every subsystem. There are no process globals: a test
// builds a fresh Engine on the headless platform, and built-in handlers receive Engine&.
#pragma once

#include <string>

#include "persist/settings.h"
#include "platform/platform.h"
#include "resource/environment.h"
#include "resource/sources.h"
#include "script/debugger.h"
#include "script/events.h"
#include "script/general.h"
#include "script/interp.h"
#include "script/module.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/startup.h"

namespace vostel {

struct Engine {
  // `game_dir` is the game folder (host path); every relative game path is resolved below it.
  Engine(Platform& platform, std::string game_dir);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Platform& platform;
  // The main window's title (Shift-JIS); message boxes are captioned with it.
  std::string title;
  Reports reports;
  Sources sources;
  Environment env;
  Settings settings;
  General general;
  ModuleList modules;
  ReadMarkList readmarks;
  SkipState skip;
  Events events;
  Interp interp;
  Debugger debugger;
  Shell shell;
};

}  // namespace vostel
