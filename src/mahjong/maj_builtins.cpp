/*
 * Exposes the mahjong engine to scripts as maj_* built-ins. Each built-in that touches the game
 * goes through exchanged: the script variables are imported into the game tables and the
 * difficulty is set from the settings. The engine function then runs with a random source built on
 * the engine, and the tables are exported back. Built-ins that take a player or computer number
 * check it first and report a script error, without any exchange. kRows lists the built-ins, and
 * maj_builtins hands that list to the script layer.
 */
#include "mahjong/maj_builtins.h"

#include <utility>

#include "common/encoding.h"
#include "mahjong/calls.h"
#include "mahjong/computer.h"
#include "mahjong/dealing.h"
#include "mahjong/engine_box.h"
#include "mahjong/engine_mahjong.h"
#include "mahjong/evaluation.h"
#include "mahjong/plan.h"
#include "mahjong/table_rules.h"
#include "persist/settings.h"
#include "script/builtin_rows.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Runs `work` on the tables between the import and the export of the variables.
template <typename Work>
int32_t exchanged(Engine& e, Work&& work) {
  // The import comes first, so the work sees the current script variables rather than tables left
  // over from an earlier call.
  mahjong_import(e);
  MahjongGame& game = e.mahjong->game;
  // This is set on every exchange, so the game always runs at the settings' difficulty, whatever
  // the tables held before.
  game.difficulty = e.settings->nanido;
  EngineRandom rng(e);
  const int32_t result = work(game, rng);
  // The export comes after the work so that its changes to the tables reach the script variables.
  // The work's return value is passed through unchanged.
  mahjong_export(e);
  return result;
}

bool valid_player(Engine& e, const char* builtin, int32_t p) {
  if (is_player(p)) return true;
  // The error names the built-in and the bad number. The caller then returns 0 to the script.
  script_errorf(e, sjis("%s : プレイヤー番号[%d]は0から3までです").c_str(), builtin, p);
  return false;
}

bool valid_computer(Engine& e, const char* builtin, int32_t c) {
  if (is_computer(c)) return true;
  script_errorf(e, sjis("%s : コンピュータ番号[%d]は0から2までです").c_str(), builtin, c);
  return false;
}

// A built-in on one player's hand: the argument is checked before anything is exchanged.
template <typename Work>
int32_t for_player(Engine& e, const char* builtin, int32_t p, Work&& work) {
  // An invalid number returns 0 before the import, so neither the tables nor the variables are
  // touched.
  if (!valid_player(e, builtin, p)) return 0;
  return exchanged(e, std::forward<Work>(work));
}

template <typename Work>
int32_t for_computer(Engine& e, const char* builtin, int32_t c, Work&& work) {
  // This keeps the same order as for_player, but checks the computer number instead.
  if (!valid_computer(e, builtin, c)) return 0;
  return exchanged(e, std::forward<Work>(work));
}

}  // namespace

namespace builtin {

// ---- The computer players ----

int32_t maj_com_draw(Engine& e, int32_t c) {
  // Each computer built-in captures its checked number c and forwards it to the engine with the
  // game and the random source.
  return for_computer(e, "maj_com_draw", c, [c](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_com_draw(g, rng, c);
  });
}

int32_t maj_com_discard_slot(Engine& e, int32_t c) {
  return for_computer(e, "maj_com_discard_slot", c, [c](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_com_discard_slot(g, rng, c);
  });
}

int32_t maj_com_to_tenpai(Engine& e, int32_t c, int32_t tile) {
  return for_computer(e, "maj_com_to_tenpai", c, [c, tile](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_com_to_tenpai(g, rng, c, tile);
  });
}

int32_t maj_com_complete(Engine& e, int32_t c) {
  // No randomness is needed here, so the random source is ignored.
  return for_computer(e, "maj_com_complete", c, [c](MahjongGame& g, RandomSource&) {
    return vostel::maj_com_complete(g, c);
  });
}

int32_t maj_com_show_plan(Engine& e, int32_t c) {
  return for_computer(e, "maj_com_show_plan", c, [c](MahjongGame& g, RandomSource&) {
    // This only shows the plan, so the built-in always returns 0.
    vostel::maj_com_show_plan(g, c);
    return 0;
  });
}

int32_t maj_com_pon(Engine& e, int32_t c) {
  return for_computer(e, "maj_com_pon", c, [c](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_com_pon(g, rng, c);
  });
}

int32_t maj_com_chi(Engine& e, int32_t c) {
  return for_computer(e, "maj_com_chi", c, [c](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_com_chi(g, rng, c);
  });
}

int32_t maj_my_draw(Engine& e) {
  // There is no number to check, so the human's draw goes straight through the exchange.
  return exchanged(e,
                   [](MahjongGame& g, RandomSource& rng) { return vostel::maj_my_draw(g, rng); });
}

int32_t maj_plan_com_hands(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource& rng) {
    vostel::maj_plan_com_hands(g, rng);
    return 0;
  });
}

// ---- Settings ----

int32_t maj_difficulty(Engine& e) { return e.settings->nanido; }
// Settings are read directly, with no import or export of the tables.
int32_t maj_game_speed(Engine& e) { return e.settings->game_speed; }

// ---- The table ----

int32_t maj_set_winds(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) {
    vostel::maj_set_winds(g);
    return 0;
  });
}

// The sort runs only after the player check, and the built-in returns 0.
int32_t maj_sort_hand(Engine& e, int32_t p) {
  return for_player(e, "maj_sort_hand", p, [p](MahjongGame& g, RandomSource&) {
    vostel::maj_sort_hand(g, p);
    return 0;
  });
}

int32_t maj_deal_my_hand(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) {
    vostel::maj_deal_my_hand(g);
    return 0;
  });
}

int32_t maj_can_riichi(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) { return vostel::maj_can_riichi(g); });
}

int32_t maj_can_kan(Engine& e, int32_t any_kind) {
  return exchanged(
      e, [any_kind](MahjongGame& g, RandomSource&) { return vostel::maj_can_kan(g, any_kind); });
}

int32_t maj_can_tsumo(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) { return vostel::maj_can_tsumo(g); });
}

int32_t maj_kan(Engine& e, int32_t p, int32_t tile) {
  return for_player(e, "maj_kan", p, [p, tile](MahjongGame& g, RandomSource&) {
    return vostel::maj_kan(g, p, tile);
  });
}

int32_t maj_pon(Engine& e, int32_t p, int32_t tile) {
  return for_player(e, "maj_pon", p, [p, tile](MahjongGame& g, RandomSource&) {
    return vostel::maj_pon(g, p, tile);
  });
}

int32_t maj_chi(Engine& e, int32_t p, int32_t tile, int32_t first_kind) {
  return for_player(e, "maj_chi", p, [p, tile, first_kind](MahjongGame& g, RandomSource&) {
    return vostel::maj_chi(g, p, tile, first_kind);
  });
}

int32_t maj_is_furiten(Engine& e, int32_t p) {
  return for_player(e, "maj_is_furiten", p,
                    [p](MahjongGame& g, RandomSource&) { return vostel::maj_is_furiten(g, p); });
}

int32_t maj_waits(Engine& e, int32_t p) {
  return for_player(e, "maj_waits", p,
                    [p](MahjongGame& g, RandomSource&) { return vostel::maj_waits(g, p); });
}

int32_t maj_evaluate(Engine& e, int32_t p) {
  return for_player(e, "maj_evaluate", p,
                    [p](MahjongGame& g, RandomSource&) { return vostel::maj_evaluate(g, p); });
}

int32_t maj_export_result(Engine& e) {
  // The engine is captured because the message box and the result export both need it, not only
  // the game tables.
  return exchanged(e, [&e](MahjongGame& g, RandomSource&) {
    // The box exists only for this call. The engine shows its one plain message through it, a yaku
    // name missing from the name table.
    EnginePlainBox box(e);
    ExportedResult result = vostel::maj_export_result(g, box);
    // The result is written here, inside the work, so it goes out before exchanged exports the
    // tables.
    mahjong_export_result(e, result);
    return 0;
  });
}

int32_t maj_draw_settlement(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) { return vostel::maj_draw_settlement(g); });
}

int32_t maj_build_wall(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource& rng) {
    vostel::maj_build_wall(g, rng);
    return 0;
  });
}

int32_t maj_add_dora(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource& rng) {
    vostel::maj_add_dora(g, rng);
    return 0;
  });
}

int32_t maj_draw(Engine& e) {
  return exchanged(e, [](MahjongGame& g, RandomSource&) { return vostel::maj_draw(g); });
}

int32_t maj_return_tile(Engine& e, int32_t tile) {
  return exchanged(e, [tile](MahjongGame& g, RandomSource& rng) {
    return vostel::maj_return_tile(g, rng, tile);
  });
}

}  // namespace builtin

namespace {

// One row per built-in; this list is all that maj_builtins offers the scripts.
constexpr BuiltinDef kRows[] = {
    BUILTIN(maj_com_draw),
    BUILTIN(maj_com_discard_slot),
    BUILTIN(maj_com_to_tenpai),
    BUILTIN(maj_com_complete),
    BUILTIN(maj_com_show_plan),
    BUILTIN(maj_com_pon),
    BUILTIN(maj_com_chi),
    BUILTIN(maj_my_draw),
    BUILTIN(maj_plan_com_hands),
    BUILTIN(maj_difficulty),
    BUILTIN(maj_game_speed),
    BUILTIN(maj_set_winds),
    BUILTIN(maj_sort_hand),
    BUILTIN(maj_deal_my_hand),
    BUILTIN(maj_can_riichi),
    BUILTIN(maj_can_kan),
    BUILTIN(maj_can_tsumo),
    BUILTIN(maj_kan),
    BUILTIN(maj_pon),
    BUILTIN(maj_chi),
    BUILTIN(maj_is_furiten),
    BUILTIN(maj_waits),
    BUILTIN(maj_evaluate),
    BUILTIN(maj_export_result),
    BUILTIN(maj_draw_settlement),
    BUILTIN(maj_build_wall),
    BUILTIN(maj_add_dora),
    BUILTIN(maj_draw),
    BUILTIN(maj_return_tile),
};
// This is checked at compile time, so a malformed row stops the build.
static_assert(builtin_rows_valid(kRows));

}  // namespace

// The span points at the static table, so it stays valid for the whole program.
std::span<const BuiltinDef> maj_builtins() { return kRows; }

}  // namespace vostel
