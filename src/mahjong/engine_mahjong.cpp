#include "mahjong/engine_mahjong.h"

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

// A table field as a run of integers: a scalar, an array, or the computers' rows one after the
// other, as the scripts' arrays hold them.
inline int32_t* element(int32_t& v, int32_t) { return &v; }
template <size_t N>
int32_t* element(std::array<int32_t, N>& a, int32_t i) {
  return &a[static_cast<size_t>(i)];
}
template <size_t N, size_t M>
int32_t* element(std::array<std::array<int32_t, N>, M>& a, int32_t i) {
  return &a[static_cast<size_t>(i) / N][static_cast<size_t>(i) % N];
}

template <typename T>
constexpr int32_t kExtent = 1;
template <size_t N>
constexpr int32_t kExtent<std::array<int32_t, N>> = static_cast<int32_t>(N);
template <size_t N, size_t M>
constexpr int32_t kExtent<std::array<std::array<int32_t, N>, M>> = static_cast<int32_t>(N* M);

enum class Way : uint8_t {
  kBoth,
  kReadOnly,  // rule options: the engine reads them and never writes them back
};

template <typename Record>
struct Row {
  std::string_view name;
  int32_t* (*at)(Record&, int32_t);
  int32_t size;
  Way way = Way::kBoth;
};

#define MAJ_ROW(Record, name, field, way)                                               \
  Row<Record> {                                                                         \
    name, [](Record& r, int32_t i) { return element(r.field, i); },                     \
        kExtent<std::remove_cvref_t<decltype(std::declval<Record&>().field)>>, Way::way \
  }
#define GAME(name, field) MAJ_ROW(MahjongGame, name, field, kBoth)
#define RULE(name, field) MAJ_ROW(MahjongGame, name, field, kReadOnly)
#define RESULT(name, field) MAJ_ROW(ExportedResult, name, field, kBoth)

const Row<MahjongGame> kGameRows[] = {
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

const Row<ExportedResult> kResultRows[] = {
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
static_assert(kGameRowCount + kResultRowCount <= std::tuple_size_v<decltype(Mahjong::slots)>);

// The names are plain ASCII, so their bytes are the Shift-JIS bytes the hash is taken of.
uint8_t scope_of(std::string_view name) {
  return name.front() == '#' ? kScopePersistent : kScopeGlobal;
}

ScriptValue* find_variable(Engine& engine, std::string_view name, int16_t& slot) {
  uint8_t cache[2];
  store_i16(cache, slot);
  ScriptValue* v = var_find(engine, scope_of(name), name_hash(name), cache);
  slot = load_i16(cache);
  return v;
}

void report_missing(Engine& engine, std::string_view name) {
  error_box(engine, sjis("item[") + std::string(name) + sjis("]が発見できませんでした"));
}

template <typename Record>
void read_row(const Row<Record>& row, Record& r, const ScriptValue& v) {
  if (v.type == kTypeInt || v.type == kTypeFloat) {
    if (row.size == 1) *row.at(r, 0) = as_int(v);
  } else if (v.type == kTypeIntArray) {
    const int32_t n = std::min<int64_t>(row.size, v.a->count);
    for (int32_t i = 0; i < n; ++i) *row.at(r, i) = v.a->ints()[i];
  }
}

template <typename Record>
void write_row(const Row<Record>& row, Record& r, ScriptValue& v) {
  if (v.type == kTypeInt) {
    if (row.size == 1) v.i = *row.at(r, 0);
  } else if (v.type == kTypeIntArray) {
    const int32_t n = std::min<int64_t>(row.size, v.a->count);
    for (int32_t i = 0; i < n; ++i) v.a->ints()[i] = *row.at(r, i);
  }
}

template <typename Record>
void write_rows(Engine& engine, std::span<const Row<Record>> rows, Record& r, int16_t* slots,
                bool report) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].way == Way::kReadOnly) continue;
    ScriptValue* v = find_variable(engine, rows[i].name, slots[i]);
    if (v) {
      write_row(rows[i], r, *v);
    } else if (report) {
      report_missing(engine, rows[i].name);
    }
  }
}

}  // namespace

int32_t EngineRandom::next() { return random_next(engine_); }

void mahjong_import(Engine& engine) {
  Mahjong& m = *engine.mahjong;
  for (size_t i = 0; i < kGameRowCount; ++i) {
    const ScriptValue* v = find_variable(engine, kGameRows[i].name, m.slots[i]);
    if (v) {
      read_row(kGameRows[i], m.game, *v);
    } else {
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
  write_rows<ExportedResult>(engine, kResultRows, result, m.slots.data() + kGameRowCount, true);
}

}  // namespace vostel
