#include "shell/startup.h"

#include "common/encoding.h"
#include "common/strformat.h"
#include "graphics/engine_screen.h"
#include "graphics/graphics.h"
#include "persist/engine_saves.h"
#include "persist/settings.h"
#include "platform/platform.h"
#include "platform/posix.h"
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
#include "shell/dev_aids.h"
#include "shell/engine.h"
#include "shell/lifecycle.h"
#include "shell/run_cycle.h"
#include "shell/window.h"

namespace vostel {
namespace {

constexpr const char* kInitFunction = "$init@GLOBAL";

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
  lifecycle_make_permanent(engine);
  if (engine.settings->win_stat == 1 || engine.shell->options.fullscreen) {
    screen_full_set(engine, true);
  }
}

void enter_start_module(Engine& engine) {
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
}

}  // namespace

void start_pass(Engine& engine, int32_t first_value, int32_t loaded) {
  // A restored thread already stands at its save point: it only hears the start event.
  if (!loaded) enter_start_module(engine);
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

void orderly_end(Engine& engine, int code) {
  if (!engine.reports->exiting) {
    engine.reports->exiting = true;
    shutdown_release(engine);
    module_release_all(engine);
    settings_store_end(engine, engine.settings->win_x, engine.settings->win_y);
    debugger_detach(engine);
  }
  exit_now(engine.platform, code);
}

void run_game(Engine& engine) {
  Shell& shell = *engine.shell;
  Platform& platform = engine.platform;
  shell.started_at = platform.now_ms();
  random_seed(engine, static_cast<uint32_t>(unix_time_now()));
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
  detect_editor(engine);
  create_window(engine);
  lifecycle_open(engine);
  shell.reports_armed = true;
  if (!shell.options.debug_argument.empty()) {
    debugger_attach(engine, shell.options.debug_argument);
  }
  take_fast_folder_lines(engine, fast_folder_read_second(engine));
  settings_read_user(engine);
  shell.picture_cache_limit = image_cache_capacity_for(available_memory_bytes().value_or(1048576));
  engine.graphics->images.cache.capacity = shell.picture_cache_limit;
  screen_compose(engine);

  pass_reset(engine);
  run_initialiser(engine);
  bool loaded = false;
  for (;;) {
    // A pass that ends before its first sleep (nothing to run) must still let time pass, or
    // --exit-after would never come on the virtual clock.
    engine.platform.sleep_ms(0);
    check_deadline(engine);
    pass_reset(engine);
    // After a load the thread goes on where the save left it, and the start event's first value
    // is the one the save holds; a save that could not be restored starts the game afresh.
    if (loaded) lifecycle_restore(engine);
    const bool resumed = loaded && save_restored(engine);
    start_pass(engine, resumed ? save_start_value(engine) : 0, resumed ? 1 : 0);
    loaded = run_cycle(engine) == kTurnLoad;
  }
}

}  // namespace vostel
