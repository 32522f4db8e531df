/*
 * Translates between yaku numbers and the engine's Shift-JIS yaku names, both ways, through one
 * constant table. yaku_name indexes the table by the enum's value. yaku_number scans the same
 * table from the front and returns the index of the first entry that the given name begins with,
 * so the table's order decides which entry wins when names share a start. A name matching no entry
 * is reported through the PlainBox and counted as 0. The table must keep exactly the length and
 * order of Yaku, because both functions use the table index as the yaku number.
 */
#include "mahjong/yaku_names.h"

#include <array>

namespace vostel {
namespace {

// Shift-JIS bytes, in the order of Yaku.
constexpr std::array<std::string_view, kYakuNameCount> kNames = {
    "\x82\xBB\x82\xCC\x91\xBC",                          // その他
    "\x93\x56\x98\x61",                                  // 天和
    "\x92\x6E\x98\x61",                                  // 地和
    "\x90\x6C\x98\x61",                                  // 人和
    "\x8B\xE3\x98\x41\x95\xF3\x93\x95",                  // 九連宝燈
    "\x97\xCE\x88\xEA\x90\x46",                          // 緑一色
    "\x91\xE5\x8E\xD4\x97\xD6",                          // 大車輪
    "\x8E\x9A\x88\xEA\x90\x46",                          // 字一色
    "\x91\xE5\x8E\x4F\x8C\xB3",                          // 大三元
    "\x95\x53\x96\x9C\x90\xCE",                          // 百万石
    "\x8E\x6C\x9E\xC8\x8E\x71",                          // 四槓子
    "\x8E\x6C\x98\x41\x8D\x8F",                          // 四連刻
    "\x90\xB4\x98\x56\x93\xAA",                          // 清老頭
    "\x91\xE5\x8E\x6C\x8A\xEC",                          // 大四喜
    "\x8F\xAC\x8E\x6C\x8A\xEC",                          // 小四喜
    "\x8E\x6C\x88\xC3\x8D\x8F\x92\x50\x8B\x52",          // 四暗刻単騎
    "\x8E\x6C\x88\xC3\x8D\x8F",                          // 四暗刻
    "\x8D\x91\x8E\x6D\x96\xB3\x91\x6F",                  // 国士無双
    "\x90\xB4\x88\xEA\x90\x46",                          // 清一色
    "\x8D\xAC\x88\xEA\x90\x46",                          // 混一色
    "\x8D\xAC\x98\x56\x93\xAA",                          // 混老頭
    "\x93\xF1\x94\x75\x8C\xFB",                          // 二盃口
    "\x83\x57\x83\x85\x83\x93\x83\x60\x83\x83\x83\x93",  // ジュンチャン
    "\x8E\x4F\x9E\xC8\x8E\x71",                          // 三槓子
    "\x8F\xAC\x8E\x4F\x8C\xB3",                          // 小三元
    "\x8E\x4F\x88\xC3\x8D\x8F",                          // 三暗刻
    "\x8E\x4F\x98\x41\x8D\x8F",                          // 三連刻
    "\x91\xCE\x81\x58\x98\x61",                          // 対々和
    "\x8E\xB5\x91\xCE\x8E\x71",                          // 七対子
    "\x88\xEA\x8B\x43\x92\xCA\x8A\xD1",                  // 一気通貫
    "\x8E\x4F\x90\x46\x93\xAF\x8D\x8F",                  // 三色同刻
    "\x8E\x4F\x90\x46\x93\xAF\x8F\x87",                  // 三色同順
    "\x83\x60\x83\x83\x83\x93\x83\x5E",                  // チャンタ
    "\x83\x5F\x83\x75\x83\x8B\x97\xA7\x92\xBC",          // ダブル立直
    "\x83\x6E\x83\x43\x83\x65\x83\x43",                  // ハイテイ
    "\x97\xE4\x8F\xE3\x8A\x4A\x89\xD4",                  // 嶺上開花
    "\x83\x5E\x83\x93\x83\x84\x83\x49",                  // タンヤオ
    "\x95\xBD\x98\x61",                                  // 平和
    "\x88\xEA\x94\x75\x8C\xFB",                          // 一盃口
    "\x97\xA7\x92\xBC",                                  // 立直
    "\x88\xEA\x94\xAD",                                  // 一発
    "\x8E\xA9\x96\xCC",                                  // 自摸
    "\x83\x5F\x83\x75\x93\x8C",                          // ダブ東
    "\x83\x5F\x83\x75\x93\xEC",                          // ダブ南
    "\x83\x5F\x83\x75\x90\xBC",                          // ダブ西
    "\x83\x5F\x83\x75\x96\x6B",                          // ダブ北
    "\x93\x8C",                                          // 東
    "\x93\xEC",                                          // 南
    "\x90\xBC",                                          // 西
    "\x96\x6B",                                          // 北
    "\x94\x92",                                          // 白
    "\x94\xAD",                                          // 発
    "\x92\x86",                                          // 中
    "\x83\x68\x83\x89\x83\x68\x83\x89",                  // ドラドラ
    "\x83\x68\x83\x89\x82\x52",                          // ドラ３
    "\x83\x68\x83\x89\x82\x53",                          // ドラ４
    "\x83\x68\x83\x89\x82\x54",                          // ドラ５
    "\x83\x68\x83\x89\x82\x55",                          // ドラ６
    "\x83\x68\x83\x89\x82\x56",                          // ドラ７
    "\x83\x68\x83\x89\x82\x57",                          // ドラ８
    "\x83\x68\x83\x89\x94\x9A",                          // ドラ爆
    "\x83\x68\x83\x89",                                  // ドラ
};

}  // namespace

std::string_view yaku_name(Yaku yaku) {
  // The underlying type is a signed int8_t, so a negative value converts to a huge size_t. For
  // example, -1 becomes SIZE_MAX, which fails the bound check below.
  const auto i = static_cast<size_t>(yaku);
  // Any value outside 0..61, negative ones included, gives an empty view rather than reading past
  // the table.
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

int32_t yaku_number(std::string_view name, PlainBox& box) {
  // The scan is linear and in table order, and the first prefix match ends it. For example, the
  // entry at index 16 is a byte prefix of the entry at 15, so a name carrying the longer form
  // reaches 15 before 16 can match. The entry at 61 is a prefix of every other dora entry, so it
  // must stay last.
  for (size_t i = 0; i < kNames.size(); ++i) {
    // A prefix match means the name may carry trailing text after the table entry and still match.
    // An empty name never matches, because every entry is non-empty.
    if (name.starts_with(kNames[i])) return static_cast<int32_t>(i);
  }
  // An unmatched name is shown to the user rather than silently dropped.
  box.show(name);
  // 0 is also kOther's number, so an unknown name is counted under that line.
  return 0;
}

}  // namespace vostel
