#include "shell/startup.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/encoding.h"
#include "common/strformat.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "resource/environment.h"
#include "resource/fast_folder.h"
#include "resource/sources.h"
#include "script/debugger.h"
#include "script/events.h"
#include "script/general.h"
#include "script/interp.h"
#include "script/readmarks.h"
#include "script/report.h"
#include "script/skip.h"
#include "shell/engine.h"

namespace vostel {
namespace {

constexpr const char* kInitFunction = "$init@GLOBAL";

void call(const std::function<void(Engine&)>& hook, Engine& engine) {
  if (hook) hook(engine);
}

// Outside release mode each step of the release shows its label in the window's title.
void label(Engine& engine, const std::string& text) {
  if (!release_mode(engine)) engine.platform.window_set_title(text);
}

// The exit code is left to the shell; a run that outlives --exit-after ends here.
void check_deadline(Engine& engine) {
  const Shell& shell = *engine.shell;
  if (shell.options.exit_after_ms &&
      engine.platform.now_ms() - shell.started_at >= *shell.options.exit_after_ms) {
    engine.platform.exit_process(124);
  }
}

// The limit of the decoded-picture cache: half the available memory, within 4 MiB and 128 MiB.
uint64_t picture_cache_limit() {
  struct sysinfo info {};
  uint64_t m = 1048576;
  if (::sysinfo(&info) == 0) m = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  if (m < 8388608) return 4194304;
  if (m > 268435457) return 134217728;
  return m / 2;
}

void run_initialiser(Engine& engine) {
  Interp& in = engine.interp;
  ScriptModule& start = module_load(engine, "start");
  const CodeRef init = module_lookup_function(engine, name_hash(kInitFunction), &start);
  if (!init.address) {
    error_box(engine, sjis("[start.msj]に $init@GLOBAL 関数がありません"));
    orderly_end(engine, 0);
  }
  ScriptThread& main = *in.thread;
  main.frames[0].code = init.address;
  main.frames[0].body = init.body;
  // Nothing registered while the initialiser runs is freed: it is all permanent afterwards.
  engine.events->no_free = true;
  run_cycle(engine);
  engine.events->no_free = false;
  events_make_permanent(engine);
  call(engine.shell->hooks.make_permanent, engine);
  if (engine.settings->win_stat == 1 || engine.shell->options.fullscreen) {
    engine.settings->fullscreen = true;
    engine.platform.window_set_fullscreen(true);
  }
}

void install_hooks(Engine& engine) {
  engine.reports->before_error = [&engine] {
    if (engine.settings->fullscreen) {
      engine.settings->fullscreen = false;
      engine.platform.window_set_fullscreen(false);
    }
  };
  engine.reports->exit_hook = [&engine] {
    shutdown_release(engine);
    module_release_all(engine);
  };
  engine.interp.hooks.dispatch_messages = [](Engine& e) { dispatch_window_events(e); };
  engine.interp.hooks.compose_frame = [](Engine& e) { present_front(e); };
  // The window's close ends the program in order (the quit question comes with the menus).
  engine.shell->handlers.push_back([](Engine& e, const Event& event) {
    if (event.type != EventType::kClose) return false;
    orderly_end(e, 0);
  });
}

void create_window(Engine& engine) {
  Shell& shell = *engine.shell;
  shell.width = std::max(1, env_int(engine, EnvKey::kClientWidth));
  shell.height = std::max(1, env_int(engine, EnvKey::kClientHeight));
  const int32_t stride = (shell.width * 3 + 3) & ~3;
  shell.front.assign(static_cast<size_t>(stride) * static_cast<size_t>(shell.height), 0);
  shell.front_changed = true;
  WindowDesc desc;
  desc.title = cp932_to_utf8_lossy(engine.title);
  desc.client_width = shell.width;
  desc.client_height = shell.height;
  desc.scale = shell.options.scale;
  if (!engine.platform.window_create(desc)) {
    std::fprintf(stderr, "vostel: cannot create the window\n");
    engine.platform.exit_process(1);
  }
}

}  // namespace

void present_front(Engine& engine) {
  Shell& shell = *engine.shell;
  // The back ends repaint exposed windows themselves; an unchanged picture is not sent again,
  // which keeps a game that waits for a click nearly idle.
  if (shell.front.empty() || !shell.front_changed) return;
  shell.front_changed = false;
  const FrameView frame{shell.front.data(), shell.width, shell.height, (shell.width * 3 + 3) & ~3};
  engine.platform.present(frame, {});
}

void dispatch_window_events(Engine& engine) {
  check_deadline(engine);
  engine.platform.pump_events();
  for (Event e; engine.platform.poll_event(e);) {
    // Every handler sees every event, whatever the others answer.
    for (size_t i = 0; i < engine.shell->handlers.size(); ++i) engine.shell->handlers[i](engine, e);
  }
}

void pass_reset(Engine& engine) {
  Shell& shell = *engine.shell;
  call(shell.hooks.pass_reset, engine);
  readmarks_load(engine);
  skip_reset(engine);
  call(shell.hooks.sound_reset, engine);
  events_release_pass(engine);
  if (shell.first_pass) {
    shell.first_pass = false;
    call(shell.hooks.read_system_data, engine);
  }
  engine.interp.globals.clear();
  threads_free_all(engine);
  // Nothing runs in the bodies of reloaded modules any more.
  module_free_retired(engine);
  engine.interp.main_thread_ended = false;
  engine.interp.thread = &thread_create(engine, 0);
}

void start_pass(Engine& engine, int32_t first_value, int32_t loaded) {
  Interp& in = engine.interp;
  std::string name = "start";
  std::string shown = "start.mjs";
  if (!in.start_module_override.empty()) {
    name = shown = in.start_module_override;
    in.start_module_override.clear();
  }
  ScriptModule& module = module_load(engine, name);
  const CodeRef entry = module_entry(module);
  ScriptThread& main = *in.thread;
  if (!entry.address) {
    report_missing_entry(engine, shown);
  } else {
    main.frames[0].code = entry.address;
    main.frames[0].body = entry.body;
  }
  // Pushed in this order, so the handlers get `loaded` as their first argument, "" as the
  // second and the first value as the third.
  ScriptValue values[3];
  values[0] = ScriptValue::of_int(first_value);
  values[1].type = kTypeString;
  values[1].s = string_new(engine, 1);
  values[2] = ScriptValue::of_int(loaded);
  event_send(engine, kStartEventHash, values);
  for (ScriptValue& v : values) value_destroy(v);
}

void shutdown_release(Engine& engine) {
  Shell& shell = *engine.shell;
  Interp& in = engine.interp;
  readmarks_save(engine);
  call(shell.hooks.write_system_data, engine);
  call(shell.hooks.write_glyph_cache, engine);
  if (in.keep_sound_once) {
    in.keep_sound_once = false;
  } else {
    call(shell.hooks.sound_reset, engine);
  }
  label(engine, "thumbnail");
  label(engine, "eternal");
  in.persistent.clear();
  label(engine, "global");
  in.globals.clear();
  label(engine, "save_global");
  label(engine, "save_threadglobal");
  label(engine, "save_local");
  label(engine, "VOSTEL");
  threads_free_all(engine);
  label(engine, "ReleaseSpriteAll");
  call(shell.hooks.release_graphics, engine);
  label(engine, "ReleaseEventAll");
  events_release_all(engine);
  label(engine, "FreeMajList");
  label(engine, "RemoveFont");
  label(engine, "ForExec");
  in.catch_up = false;
  engine.skip->skip_hold = 0;
}

void orderly_end(Engine& engine, int code) {
  if (!engine.reports->exiting) {
    engine.reports->exiting = true;
    shutdown_release(engine);
    module_release_all(engine);
    settings_store_end(engine, engine.settings->win_x, engine.settings->win_y);
    debugger_detach(engine);
  }
  engine.platform.exit_process(code);
  std::_Exit(code & 0xFF);  // not reached: back ends end the process themselves
}

void run_game(Engine& engine) {
  Shell& shell = *engine.shell;
  Platform& platform = engine.platform;
  shell.started_at = platform.now_ms();
  random_seed(engine, static_cast<uint32_t>(std::time(nullptr)));
  sources_register_startup(engine);
  check_deadline(engine);

  if (!source_exists(engine, kEnvironmentFileName)) {
    error_box(engine, sjis("起動に必要なファイルが不足しています。\nインストールの異常終了、起動す"
                           "るフォルダ異常、等を確認してください。\nショートカットからの起動は作業"
                           "フォルダの設定をご確認ください。"));
    platform.exit_process(-1);
  }
  env_load(engine, kEnvironmentFileName);
  engine.title = env_string(engine, EnvKey::kTitlebar);

  // One copy of a game at a time, told apart by its title.
  if (!platform.instance_lock(str_printf("%08x", name_hash(engine.title)))) {
    platform.message_box(BoxKind::kError, BoxButtons::kOk, cp932_to_utf8_lossy(engine.title),
                         "既に起動中です");
    platform.exit_process(0);
  }
  settings_set_string(engine, "AbnormalTerminateFlg", "1", true);
  settings_read_startup(engine);
  create_window(engine);
  call(shell.hooks.sound_open, engine);
  // The hooks first: the debugger link chains its own onto them.
  install_hooks(engine);
  if (!shell.options.debug_argument.empty()) {
    debugger_attach(engine, shell.options.debug_argument);
  }
  const FastFolderExtras extras = fast_folder_read_second(engine);
  shell.script_source_folder = extras.script_source_folder;
  shell.editor_command = extras.editor_command;
  settings_read_user(engine);
  shell.picture_cache_limit = picture_cache_limit();
  present_front(engine);

  pass_reset(engine);
  run_initialiser(engine);
  bool loaded = false;
  for (;;) {
    // A pass that ends before its first sleep (nothing to run) must still let time pass, or
    // --exit-after would never come on the virtual clock.
    engine.platform.sleep_ms(0);
    check_deadline(engine);
    pass_reset(engine);
    int32_t first_value = 0;
    if (loaded) {
      call(shell.hooks.restore_saved_game, engine);
      if (shell.hooks.saved_start_value) first_value = shell.hooks.saved_start_value(engine);
    }
    start_pass(engine, first_value, loaded ? 1 : 0);
    loaded = run_cycle(engine) == kTurnLoad;
  }
}

}  // namespace vostel
