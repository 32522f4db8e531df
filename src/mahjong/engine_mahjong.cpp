/*
 * Binds the mahjong tables to the scripts' named variables. Two constexpr row tables pair each
 * variable name and its hash with an accessor that exposes the field as runs of integers, plus the
 * field's shape. Import copies every game row into MahjongGame and reports any name it cannot
 * find. Export writes back every row except the read-only rule options and stays silent; the
 * result export writes the ExportedResult rows and reports missing ones. Each lookup reads and
 * updates a cached position in Mahjong::slots: game rows take the first positions, result rows the
 * ones after them.
 */
#include "mahjong/engine_mahjong.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

#include "common/encoding.h"
#include "common/name_hash.h"
#include "script/general.h"
#include "script/report.h"
#include "script/variables.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// A table field as runs of integers: a scalar, an array, or the computers' rows, which the
// scripts' arrays hold one after the other.
inline std::span<int32_t> part(int32_t& v, size_t) { return {&v, 1}; }
// A flat array is one part holding all its integers.
template <size_t N>
std::span<int32_t> part(std::array<int32_t, N>& a, size_t) {
  return a;
}
// An array of arrays gives one part per outer element; part `row` is that inner array.
template <size_t N, size_t M>
std::span<int32_t> part(std::array<std::array<int32_t, N>, M>& a, size_t row) {
  return a[row];
}

// Parts of a field and integers in each.
struct Shape {
  // parts is the number of inner arrays and size the integers in each. A scalar is 1 by 1; a
  // PerComputer<int32_t>, a flat array, is 1 by 3.
  uint16_t parts = 1;
  uint16_t size = 1;
};
// Any other field type, in practice a lone int32_t, defaults to the scalar shape.
template <typename T>
constexpr Shape kShape{};
template <size_t N>
constexpr Shape kShape<std::array<int32_t, N>> = {1, static_cast<uint16_t>(N)};
template <size_t N, size_t M>
constexpr Shape kShape<std::array<std::array<int32_t, N>, M>> = {static_cast<uint16_t>(M),
                                                                 static_cast<uint16_t>(N)};

enum class Way : uint8_t {
  kBoth,
  kReadOnly,  // rule options: the engine reads them and never writes them back
};

template <typename Record>
struct Row {
  std::string_view name;
  // Computed at compile time by name_hash and passed to var_find with the scope.
  uint32_t hash;  // of the name, whose ASCII bytes are its Shift-JIS bytes
  std::span<int32_t> (*part)(Record&, size_t);
  Shape shape;
  Way way = Way::kBoth;

  // True for fields of one integer, the only ones that take or give a plain number value.
  bool scalar() const { return shape.parts * shape.size == 1; }
};

// Builds one row: the name, its hash, a captureless lambda that becomes the accessor pointer, the
// shape deduced from the field's declared type, and the direction.
#define MAJ_ROW(Record, name, field, way)                                              \
  Row<Record> {                                                                        \
    name, name_hash(name), [](Record& r, size_t j) { return part(r.field, j); },       \
        kShape<std::remove_cvref_t<decltype(std::declval<Record&>().field)>>, Way::way \
  }
#define GAME(name, field) MAJ_ROW(MahjongGame, name, field, kBoth)
#define RULE(name, field) MAJ_ROW(MahjongGame, name, field, kReadOnly)
#define RESULT(name, field) MAJ_ROW(ExportedResult, name, field, kBoth)

// A row's index here is also its cache slot in Mahjong::slots, so the order fixes which slot each
// variable uses.
constexpr Row<MahjongGame> kGameRows[] = {
    GAME("@M_my_score@GLOBAL", my_score),
    GAME("@M_my_pre_te#@GLOBAL", my_hand),
    GAME("@M_my_naki_flag#@GLOBAL", my_calls),
    GAME("@M_my_naki_flag2#@GLOBAL", my_claimed),
    GAME("@M_my_sute#@GLOBAL", my_discards),
    GAME("@M_my_is_reach@GLOBAL", my_riichi),
    GAME("@M_my_reach_cyokugo@GLOBAL", my_ippatsu),
    GAME("@M_my_kaze@GLOBAL", my_wind),
    GAME("@M_my_luck@GLOBAL", my_luck),
    GAME("@M_my_unluck@GLOBAL", my_unluck),
    GAME("@M_tatioya@GLOBAL", first_dealer),
    GAME("@M_ba_kaze@GLOBAL", round_wind),
    GAME("@M_ba_mawari@GLOBAL", rotations),
    GAME("@M_kan_kazu@GLOBAL", kan_count),
    GAME("@M_ba_100ten@GLOBAL", sticks_100),
    GAME("@M_ba_1000ten@GLOBAL", sticks_1000),
    GAME("@M_dora#@GLOBAL", dora),
    GAME("@M_dora_ura#@GLOBAL", ura_dora),
    GAME("@M_maj_mode@GLOBAL", rules.players),
    GAME("@M_pi_tumo_nokori@GLOBAL", draws_left),
    GAME("@M_reach_sel_stat#@GLOBAL", riichi_slots),
    GAME("@M_com_end#@GLOBAL", plan),
    GAME("@M_com_end2#@GLOBAL", plan_tiles),
    GAME("@M_com_endnaki#@GLOBAL", plan_calls),
    GAME("@M_com_endnaki2#@GLOBAL", plan_tile_calls),
    GAME("@M_com_do_reach#@GLOBAL", will_riichi),
    GAME("@M_com_do_naki#@GLOBAL", will_call),
    GAME("@M_com_te_susunda#@GLOBAL", progress),
    GAME("@M_com_is_tenpai#@GLOBAL", waiting),
    GAME("@M_com_yuusen@GLOBAL", favoured),
    GAME("@M_com_sute#@GLOBAL", com_discards),
    GAME("@M_com_score#@GLOBAL", com_score),
    GAME("@M_com_kaze#@GLOBAL", com_wind),
    GAME("@M_com_pre_te#@GLOBAL", com_hand),
    GAME("@M_com_naki_flag#@GLOBAL", com_calls),
    GAME("@M_com_naki_flag2#@GLOBAL", com_claimed),
    GAME("@M_com_is_reach#@GLOBAL", com_riichi),
    GAME("@M_com_reach_cyokugo#@GLOBAL", com_ippatsu),
    GAME("@com_id#@GLOBAL", com_id),
    GAME("@com_tuyosa#@GLOBAL", strength),
    GAME("@com_lvl#@GLOBAL", level),
    GAME("@com_luck#@GLOBAL", com_luck),
    GAME("@com_unluck#@GLOBAL", com_unluck),
    GAME("@ply_luck_seed#@GLOBAL", luck_seeds),
    GAME("@ply_unluck_seed#@GLOBAL", unluck_seeds),
    GAME("@O_is_tumo_not_wait@GLOBAL", self_draw_not_waiting),
    GAME("@O_is_quit@GLOBAL", quit),
    GAME("@O_winner@GLOBAL", winner),
    GAME("@O_is_kandora_akero@GLOBAL", open_kan_dora),
    GAME("@O_is_tenho@GLOBAL", first_turn),
    GAME("@O_is_haitei@GLOBAL", last_tile),
    GAME("@O_is_tumo@GLOBAL", self_draw),
    GAME("@O_is_kan_cyokugo@GLOBAL", after_kan),
    GAME("@M_last_sute@GLOBAL", last_discard),
    GAME("@M_last_sute_pl@GLOBAL", last_discarder),
    RULE("#kuitan@CONFIG", rules.kuitan),
    RULE("#tumopin@CONFIG", rules.tumopin),
    RULE("#uradora@CONFIG", rules.uradora),
    RULE("#kandora@CONFIG", rules.kandora),
    RULE("#akau@CONFIG", rules.akau),
    RULE("#dobon@CONFIG", dobon),
    RULE("#tonnan@CONFIG", tonnan),
    RULE("#syairi@CONFIG", syairi),
    RULE("#oyanagare@CONFIG", oyanagare),
    GAME("@ConEn@GLOBAL", rules.rule_switch),
    GAME("@InSuv@GLOBAL", survival),
};

// These rows use the slots after the game rows, at kGameRowCount plus their index.
constexpr Row<ExportedResult> kResultRows[] = {
    RESULT("@M_yaku_no#@GLOBAL", yaku_numbers),
    RESULT("@M_yaku_han#@GLOBAL", yaku_han),
    RESULT("@M_yaku_fu_total@GLOBAL", fu),
    RESULT("@M_yaku_han_total@GLOBAL", han),
    RESULT("@M_yaku_man_total@GLOBAL", limit_class),
    RESULT("@M_yaku_score@GLOBAL", ron_points),
    RESULT("@M_yaku_score_oya@GLOBAL", dealer_share),
    RESULT("@M_yaku_score_ko@GLOBAL", non_dealer_share),
    RESULT("@M_yaku_is_tumo@GLOBAL", self_draw),
    RESULT("@M_yaku_is_reach@GLOBAL", riichi),
    RESULT("@M_yaku_my_kaze@GLOBAL", own_wind),
};

#undef GAME
#undef RULE
#undef RESULT
#undef MAJ_ROW

constexpr size_t kGameRowCount = std::size(kGameRows);
constexpr size_t kResultRowCount = std::size(kResultRows);
// Ensures both tables' cached positions fit in Mahjong::slots.
static_assert(kGameRowCount + kResultRowCount <= std::tuple_size_v<decltype(Mahjong::slots)>);

uint8_t scope_of(std::string_view name) {
  // Names starting with '#', the CONFIG rule options, are looked up as persistent; all others as
  // global.
  return name.front() == '#' ? kScopePersistent : kScopeGlobal;
}

template <typename Record>
ScriptValue* find_variable(Engine& engine, const Row<Record>& row, int16_t& slot) {
  // The cached position goes to var_find as two bytes. Whatever var_find leaves in them is stored
  // back into the row's slot, so the next lookup starts from there.
  uint8_t cache[2];
  store_i16(cache, slot);
  ScriptValue* v = var_find(engine, scope_of(row.name), row.hash, cache);
  slot = load_i16(cache);
  return v;
}

void report_missing(Engine& engine, std::string_view name) {
  // The text is the name in brackets followed by a not-found message, converted with sjis.
  error_box(engine, sjis("item[") + std::string(name) + sjis("]が発見できませんでした"));
}

// Copies between a field and an integer array, at most as many integers as both hold.
template <typename Record, typename Copy>
void each_part(const Row<Record>& row, Record& r, const ScriptArray& a, Copy copy) {
  // left counts the script array's integers still unused. Part j goes to offset j times the part
  // size and takes at most what is left. For example, 3 parts of 10 against 25 integers copies 10
  // at 0, 10 at 10 and 5 at 20.
  size_t left = a.count;
  for (size_t j = 0; j < row.shape.parts && left > 0; ++j) {
    const std::span<int32_t> field = row.part(r, j);
    const size_t n = std::min(field.size(), left);
    copy(field.first(n), j * row.shape.size);
    left -= n;
  }
}

template <typename Record>
void read_row(const Row<Record>& row, Record& r, const ScriptValue& v) {
  // A number value fills only a scalar field, with as_int handling floats. An array value fills
  // parts in order. Any other value type leaves the field unchanged.
  if (v.type == kTypeInt || v.type == kTypeFloat) {
    if (row.scalar()) row.part(r, 0)[0] = as_int(v);
  } else if (v.type == kTypeIntArray) {
    const int32_t* from = v.a->ints();
    each_part(row, r, *v.a, [from](std::span<int32_t> field, size_t at) {
      std::copy_n(from + at, field.size(), field.begin());
    });
  }
}

template <typename Record>
void write_row(const Row<Record>& row, Record& r, ScriptValue& v) {
  if (v.type == kTypeInt) {
    // Only integer values are written back; a float variable keeps its value. Array variables are
    // filled up to their own count and never resized.
    if (row.scalar()) v.i = row.part(r, 0)[0];
  } else if (v.type == kTypeIntArray) {
    int32_t* to = v.a->ints();
    each_part(row, r, *v.a, [to](std::span<int32_t> field, size_t at) {
      std::copy(field.begin(), field.end(), to + at);
    });
  }
}

template <typename Record>
void write_rows(Engine& engine, std::span<const Row<Record>> rows, Record& r, int16_t* slots,
                bool report) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rule options are never written back, and their slots are never used.
    if (rows[i].way == Way::kReadOnly) continue;
    ScriptValue* v = find_variable(engine, rows[i], slots[i]);
    if (v) {
      write_row(rows[i], r, *v);
    } else if (report) {
      report_missing(engine, rows[i].name);
    }
  }
}

}  // namespace

// Draws from the engine's own random_next.
int32_t EngineRandom::next() { return random_next(engine_); }

void mahjong_import(Engine& engine) {
  Mahjong& m = *engine.mahjong;
  for (size_t i = 0; i < kGameRowCount; ++i) {
    const ScriptValue* v = find_variable(engine, kGameRows[i], m.slots[i]);
    if (v) {
      read_row(kGameRows[i], m.game, *v);
    } else {
      // The field keeps its previous value when its variable is missing.
      report_missing(engine, kGameRows[i].name);
    }
  }
}

void mahjong_export(Engine& engine) {
  Mahjong& m = *engine.mahjong;
  // A variable missing here was reported by the import of the same call.
  write_rows<MahjongGame>(engine, kGameRows, m.game, m.slots.data(), false);
}

void mahjong_export_result(Engine& engine, ExportedResult& result) {
  Mahjong& m = *engine.mahjong;
  // Missing result variables are reported here because no import looks them up.
  write_rows<ExportedResult>(engine, kResultRows, result, m.slots.data() + kGameRowCount, true);
}

}  // namespace vostel
