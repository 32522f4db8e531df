// Control records: the short texts that stand for every formatting step of the message console.
// They are applied when made and written into the message history, so that an old page can be
// drawn again exactly. A record is a letter and fixed fields: numbers as "0x" and eight
// hexadecimal digits, value k starting at character 10k - 9; -1 in a field means "default".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vostel {

// Value k (1 ... 6) of a record: its eight digits read in either case. A field cut short or
// holding no digit reads as the digits it has (0 when none).
int32_t record_value(std::string_view record, int k);

// The record of a letter with its values and an optional tail (the font record's face name).
std::string record_make(char letter, std::initializer_list<int32_t> values,
                        std::string_view tail = {});

// The face name of a font record (after its four fields), "" when the record is shorter.
std::string_view record_font_face(std::string_view record);

// A voice record: "v", one digit, the voice file name.
struct VoiceRecord {
  int32_t digit = 0;
  std::string_view name;
};
VoiceRecord record_voice(std::string_view record);

// Event numbers the console raises.
inline constexpr uint32_t kEventNewLine = 0x04AE36BD;
inline constexpr uint32_t kEventGraphicCue = 0xD3CA70E5;
inline constexpr uint32_t kEventPageWait = 0x20CE505D;
inline constexpr uint32_t kEventClear = 0x93B38A0B;  // also "page full"
inline constexpr uint32_t kEventTextStart = 0xF7A4C8D8;
inline constexpr uint32_t kEventTextEnd = 0x0D9B7F0E;
inline constexpr uint32_t kEventLineDrawn = 0x47BB540C;
inline constexpr uint32_t kEventSpeakerName = 0x44A4FF72;

}  // namespace vostel
