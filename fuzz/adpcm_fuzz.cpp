// The MS ADPCM decoder on any format record and any blocks: byte 0 gives the channels, bytes 1-2
// the block align, then come the record's extra bytes (samples per block, coefficient count and
// as many coefficient pairs as it says, as far as the input goes), the rest is the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  vostel::WaveFormat f;
  f.tag = vostel::kWaveTagAdpcm;
  f.channels = static_cast<uint16_t>(data[0] % 4);
  f.block_align = static_cast<uint16_t>(data[1] | (data[2] << 8));
  const size_t count = data[5] | (data[6] << 8);
  const size_t extra = std::min<size_t>(4 + 4 * count, size - 3);
  f.extra.assign(data + 3, data + 3 + extra);
  const std::vector<uint8_t> in(data + 3 + extra, data + size);
  std::vector<uint8_t> out;
  const size_t produced = vostel::adpcm_decode(f, in, out);
  if (produced != out.size()) __builtin_trap();
  return 0;
}
