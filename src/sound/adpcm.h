// Microsoft ADPCM: blocks of a preamble (predictor index, delta and two samples per channel) and
// 4-bit codes, decoded to 16-bit PCM with the coefficient pairs of the file's format record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/wave_format.h"

namespace vostel {

// The coefficient pairs and samples per block of an ADPCM format record, checked against its
// channels and block align; false when the record cannot be decoded from.
struct AdpcmLayout {
  uint16_t samples_per_block = 0;
  std::vector<int16_t> coefficients;  // pairs
};
bool adpcm_layout(const WaveFormat& format, AdpcmLayout& out);

// Decodes whole blocks while the input holds a block's preamble, the last one as far as the
// input goes, appending 16-bit samples to `out`. The bytes appended; 0 for a block whose
// predictor index has no coefficient pair (then nothing is appended).
size_t adpcm_decode(const WaveFormat& format, std::span<const uint8_t> in,
                    std::vector<uint8_t>& out);

}  // namespace vostel
