/*
 * Carries out the author's aids: the window title shows and remembers the current script position,
 * an editor command is chosen at start-up or taken from the fast folder file, and F11 or a script
 * error opens the matching source in that editor. open_in_editor splits the Editor setting into
 * arguments, fills in the source path and the line, and launches the first argument as the
 * program. The source path is found from where the compiled module lies. Dropped files start the
 * script compiler. Apart from the drop link and the fast folder lines, each of these does nothing
 * in release mode.
 */
#include "shell/dev_aids.h"

#include <filesystem>
#include <optional>

#include "common/encoding.h"
#include "common/host_path.h"
#include "graphics/engine_screen.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "resource/fast_folder.h"
#include "resource/sources.h"
#include "script/interp.h"
#include "script/report.h"
#include "shell/dev_commands.h"
#include "shell/engine.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace vostel {
namespace {

// This Editor value makes detect_editor look for an editor; any other value, including empty, is
// kept as it is.
constexpr std::string_view kNoEditor = "none";

// The programs the engine has always looked for, later ones preferred. Their Windows paths never
// exist here; the user's own choice of editor comes after them.
struct KnownEditor {
  const char* program;
  const char* command;
};
// The table is walked in order, and each program found overwrites the one before, so the last one
// present wins.
constexpr KnownEditor kKnownEditors[] = {
    {"C:\\Program Files\\WZ Editor\\wzeditor.exe",
     "C:\\Program Files\\WZ Editor\\wzeditor.exe /J%line% %fn%"},
    {"C:\\Program Files\\Hidemaru\\Hidemaru.exe",
     "C:\\Program Files\\Hidemaru\\Hidemaru.exe /j%line% %fn%"},
    {"C:\\Program Files\\sakura\\sakura.exe",
     "C:\\Program Files\\sakura\\sakura.exe -Y=%line% %fn%"},
};

// The window's title is the caption of every box, so both change together.
void set_title(Engine& engine, std::string text) {
  engine.title = std::move(text);
  engine.platform.window_set_title(cp932_to_utf8_lossy(engine.title));
}

// "START.MJO" -> "START".
std::string_view module_stem(std::string_view normalised) {
  const size_t dot = normalised.rfind('.');
  // Only the last dot is cut: "A.B.MJO" gives "A.B", and a name with no dot is returned whole.
  return dot == std::string_view::npos ? normalised : normalised.substr(0, dot);
}

// The source beside the compiled module's folder: for ".../game/scenario/start.mjo" the file
// ".../game/start.txt", else ".../game/start.mjs" — both found without regard to case, like
// every game file. nullopt when the module file is not found.
std::optional<std::string> source_path(Engine& engine, std::string_view module) {
  const std::optional<std::string> compiled = source_locate(engine, std::string(module) + ".mjo");
  if (!compiled) return std::nullopt;
  const std::filesystem::path path(*compiled);
  const std::string folder = path.parent_path().parent_path().string();
  const std::string stem = path.stem().string();
  for (const char* extension : {".txt", ".mjs"}) {
    const std::optional<std::string> name =
        host_match(folder.empty() ? "." : folder, host_name_to_cp932(stem + extension));
    if (name && host_is_file(host_join(folder, *name))) return host_join(folder, *name);
  }
  // When neither source is found, the .mjs path is returned anyway, so the editor still starts
  // with a name that may not exist.
  return host_join(folder, stem + ".mjs");
}

}  // namespace

void show_script_position(Engine& engine) {
  if (release_mode(engine)) return;
  ScriptThread* thread = engine.interp.thread;
  if (!thread || !engine.interp.threads.alive(thread)) return;
  // frames is indexed by depth, so the innermost frame is at thread->depth.
  const CallFrame& frame = thread->frames[static_cast<size_t>(thread->depth)];
  // A frame with no body or module leaves the title and the stored position unchanged.
  if (!frame.body || !frame.body->module) return;
  Shell& shell = *engine.shell;
  shell.position_module = std::string(module_stem(frame.body->module->name));
  shell.position_line = frame.line;
  set_title(engine, shell.position_module + "(" + std::to_string(shell.position_line) + ")");
}

void set_progress_title(Engine& engine, std::string_view text) {
  if (release_mode(engine)) return;
  set_title(engine, std::string(text));
}

void detect_editor(Engine& engine) {
  std::string& editor = engine.settings->editor;
  if (release_mode(engine) || editor != kNoEditor) return;
  editor.clear();
  for (const KnownEditor& known : kKnownEditors) {
    if (host_is_file(known.program)) editor = known.command;
  }
  const std::string user = preferred_text_editor();
  // An editor found from the user's environment replaces any table entry; it becomes a command
  // template and is stored in Shift-JIS like the setting.
  if (!user.empty()) editor = host_name_to_cp932(editor_template_for(user));
}

void take_fast_folder_lines(Engine& engine, const FastFolderExtras& extras) {
  Settings& settings = *engine.settings;
  // Values already set win: each line fills only a setting that is still empty.
  if (settings.src_folder.empty() && extras.script_source_folder) {
    settings.src_folder = *extras.script_source_folder;
  }
  if (settings.editor.empty() && extras.editor_command) {
    // A game folder can carry this file, so the author sees what F11 and errors will start.
    settings.editor = *extras.editor_command;
    debug_logf(engine, "fastread : editor command [%s]", settings.editor.c_str());
  }
}

void open_in_editor(Engine& engine, std::string_view module, int32_t line) {
  if (release_mode(engine)) return;
  const std::string& command = engine.settings->editor;
  std::vector<std::string> args = command_split(cp932_to_host_name(command));
  // An Editor value that splits into nothing starts no program.
  if (args.empty()) return;
  // Full screen is left before the source lookup, so even a failed lookup below has already ended
  // full screen.
  screen_full_set(engine, false);
  std::string source;
  // The source is looked up only when the command holds the file placeholder; otherwise it stays
  // empty.
  if (command.find(kPlaceholderFile) != std::string::npos) {
    const std::optional<std::string> path = source_path(engine, module);
    if (!path) return;
    source = *path;
  }
  args = command_fill(std::move(args), source, std::to_string(line));
  const std::string program = args.front();
  // The first filled argument is the program, and the rest become its arguments.
  args.erase(args.begin());
  engine.platform.launch(program, args, std::string());
}

void open_script_position(Engine& engine) {
  const Shell& shell = *engine.shell;
  open_in_editor(engine, shell.position_module, shell.position_line);
}

void open_error_line(Engine& engine, std::string_view module_name, int32_t line) {
  // When AutoOpenErrorLine is 0, the editor is skipped; otherwise the normalised name loses its
  // extension before the lookup.
  if (engine.settings->auto_open_error_line == 0) return;
  open_in_editor(engine, module_stem(module_name), line);
}

void compile_dropped(Engine& engine, const std::vector<std::string>& files) {
  MainWindow& window = *engine.window;
  // Drops are ignored while the mode is 0, and only the first of several files is used.
  if (window.drop_mode == 0 || files.empty()) return;
  const std::string& file = files.front();
  window.dropped_name = host_name_to_cp932(file);
  const CompilerCall call = compiler_call(file);
  engine.settings->src_folder = host_name_to_cp932(call.folder);
  engine.platform.launch(call.program, call.args, call.folder);
}

void drop_accept(Engine& engine, int32_t mode) {
  MainWindow& window = *engine.window;
  window.drop_mode = mode;
  engine.platform.window_accept_drops(mode != 0);
  // Switching drops off keeps the last dropped name; only switching them on forgets it.
  if (mode != 0) window.dropped_name.clear();
}

}  // namespace vostel
