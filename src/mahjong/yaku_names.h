// The yaku-name table: the engine's Japanese yaku names (Shift-JIS), numbered as the scripts see
// them in "@M_yaku_no#@GLOBAL".
#pragma once

#include <cstdint>
#include <string_view>

#include "mahjong/plain_box.h"

namespace vostel {

// The number of each name in the table. The order matters beyond the numbers: a line's number is
// the first name that its name starts with, so longer names sharing a start come first.
enum class Yaku : int8_t {
  kOther = 0,  // the line that folds every yaku after the seventh together
  kTenhou,
  kChiihou,
  kRenhou,
  kChuuren,
  kRyuuiisou,
  kDaisharin,
  kTsuuiisou,
  kDaisangen,
  kHyakumangoku,
  kSuukantsu,
  kSuurenkou,
  kChinroutou,
  kDaisuushii,
  kShousuushii,
  kSuuankouTanki,
  kSuuankou,
  kKokushi,
  kChinitsu,
  kHonitsu,
  kHonroutou,
  kRyanpeikou,
  kJunchan,
  kSankantsu,
  kShousangen,
  kSanankou,
  kSanrenkou,
  kToitoi,
  kChiitoitsu,
  kIttsuu,
  kSanshokuDoukou,
  kSanshoku,
  kChanta,
  kDoubleRiichi,
  kHaitei,
  kRinshan,
  kTanyao,
  kPinfu,
  kIipeikou,
  kRiichi,
  kIppatsu,
  kTsumo,
  kDoubleEast,  // then South, West, North
  kDoubleSouth,
  kDoubleWest,
  kDoubleNorth,
  kEast,  // then South, West, North
  kSouth,
  kWest,
  kNorth,
  kWhite,
  kGreen,
  kRed,
  kDora2,
  kDora3,
  kDora4,
  kDora5,
  kDora6,
  kDora7,
  kDora8,
  kDoraMany,
  kDora1,
};

inline constexpr int kYakuNameCount = 62;

// The engine's name of a yaku (Shift-JIS); it lives as long as the program.
std::string_view yaku_name(Yaku yaku);

// The number of the first table name that `name` starts with. A name found nowhere is shown in a
// plain box and gets 0.
int32_t yaku_number(std::string_view name, PlainBox& box);

}  // namespace vostel
