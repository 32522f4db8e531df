// The WAV chunk walk, and the decoding of whatever data it accepts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/adpcm.h"
#include "sound/wav_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Serves the fuzz bytes as a file: an offset outside [0, size) yields nothing, and a read past
  // the end is cut short, e.g. size 10, offset 8, count 4 copies 2 bytes.
  const vostel::ReadAt read = [&](int64_t offset, uint8_t* dst, size_t count) -> size_t {
    if (offset < 0 || static_cast<size_t>(offset) >= size) return 0;
    const size_t n = std::min(count, size - static_cast<size_t>(offset));
    std::copy_n(data + offset, n, dst);
    return n;
  };
  vostel::WavLayout layout;
  if (!vostel::wav_parse(read, static_cast<int64_t>(size), layout)) return 0;
  // Any layout that wav_parse accepts must keep its data inside the input, with positive units and
  // a nonzero block alignment; otherwise the run traps.
  if (layout.data_start < 0 ||
      layout.data_start + layout.data_length > static_cast<int64_t>(size) ||
      layout.input_unit <= 0 || layout.output_unit <= 0 || layout.source.block_align == 0) {
    __builtin_trap();
  }
  if (layout.source.tag == vostel::kWaveTagAdpcm) {
    // The range checked above is copied out and decoded.
    const std::vector<uint8_t> in(data + layout.data_start,
                                  data + layout.data_start + layout.data_length);
    std::vector<uint8_t> out;
    vostel::adpcm_decode(layout.source, in, out);
  }
  return 0;
}
