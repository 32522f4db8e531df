// The one object that owns the state of every subsystem. There are no process globals: a test
// builds a fresh Engine on the headless platform, and built-in handlers receive Engine&.
//
// Only the interpreter's hot state is held by value. Every other subsystem is held through a
// pointer to a struct declared here and defined in its own header, so that a change to one
// subsystem's header rebuilds only the files that use that subsystem.
#pragma once

#include <memory>
#include <string>

#include "script/interp.h"
#include "script/module.h"

namespace vostel {

class Platform;
class ScriptHost;
struct Debugger;
struct Environment;
struct Events;
struct General;
struct Graphics;
struct Mahjong;
struct Movie;
struct MainWindow;
struct ReadMarkList;
struct Reports;
struct ScriptMouse;
struct Saves;
struct Settings;
struct Shell;
struct Sound;
struct SkipState;
struct Text;
struct Sources;

struct Engine {
  // `game_dir` is the game folder (host path); every relative game path is resolved below it.
  Engine(Platform& platform, std::string game_dir);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Platform& platform;
  // What the interpreter asks of the subsystems around it; the shell's answer unless a test
  // puts its own in.
  std::unique_ptr<ScriptHost> host;
  // The main window's title (Shift-JIS); message boxes are captioned with it.
  std::string title;
  std::unique_ptr<Reports> reports;
  std::unique_ptr<Sources> sources;
  std::unique_ptr<Environment> env;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<General> general;
  ModuleList modules;
  std::unique_ptr<ReadMarkList> readmarks;
  std::unique_ptr<SkipState> skip;
  std::unique_ptr<Events> events;
  Interp interp;
  std::unique_ptr<Debugger> debugger;
  std::unique_ptr<Graphics> graphics;
  std::unique_ptr<Shell> shell;
  // The main window's input, menu bar, system requests and cursor.
  std::unique_ptr<MainWindow> window;
  // The script threads' click areas and the mouse tracker.
  std::unique_ptr<ScriptMouse> mouse;
  // The mahjong engine's tables.
  std::unique_ptr<Mahjong> mahjong;
  // Fonts, the glyph cache and the fontout stacks.
  std::unique_ptr<Text> text;
  // The sound streams and their thread; after `sources`, so that the thread has stopped before
  // the data sources it reads go.
  std::unique_ptr<Sound> sound;
  // The save snapshot, the load request and the name flags.
  std::unique_ptr<Saves> saves;
  // The movie window over the game screen.
  std::unique_ptr<Movie> movie;
};

}  // namespace vostel
