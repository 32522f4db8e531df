/*
 * Encodes pictures into the RCT stream (3-byte blue, green, red pixels, 32 copy distances) and the
 * RC8 stream (1-byte palette indices, 16 distances), then wraps the stream in a file. Both formats
 * share one greedy compressor, driven by a Format record that gives the unit size, the distance
 * table, the copy length limits and the copy-code writer. The compressor stores the first pixel
 * raw; after that, each position either starts the longest copy found or joins a pending literal
 * run. rct_encode and rc8_encode compress first, then rct_file or rc8_file adds the magic, width,
 * height and data size, followed by the base name or the 768-byte palette.
 */
#include "picenc/picenc.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/picture_header.h"

namespace vostel::picenc {
namespace {

// The distance counts must equal how many indices rct_distance and rc8_distance map: 32 and 16.
constexpr uint32_t kRctDistances = 32;
constexpr uint32_t kRc8Distances = 16;

// Writes the 8-byte magic, then width, height and compressed data size as little-endian 32-bit
// words, 20 bytes in all; the size is cast to 32 bits.
void put_header(std::vector<uint8_t>& out, const std::array<uint8_t, 8>& magic, uint32_t width,
                uint32_t height, size_t data_size) {
  out.insert(out.end(), magic.begin(), magic.end());
  put_u32le(out, width);
  put_u32le(out, height);
  put_u32le(out, static_cast<uint32_t>(data_size));
}

// Literal codes: 0x00-0x7E for 1-127 units, 0x7F and a 16-bit count for 128 and more.
void put_literal(std::vector<uint8_t>& data, std::span<const uint8_t> units, size_t unit) {
  // Each code carries at most 65663 units. 60 units give the single byte 0x3B; 300 give 0x7F then
  // the 16-bit value 172; 70000 give one full 65663-unit code, then 0x7F and 4209.
  size_t n = units.size() / unit;
  size_t at = 0;
  while (n > 0) {
    const size_t take = std::min<size_t>(n, 65535 + 128);
    if (take >= 128) {
      data.push_back(0x7F);
      put_u16le(data, static_cast<uint16_t>(take - 128));
    } else {
      data.push_back(static_cast<uint8_t>(take - 1));
    }
    data.insert(data.end(), units.begin() + static_cast<ptrdiff_t>(at * unit),
                units.begin() + static_cast<ptrdiff_t>((at + take) * unit));
    at += take;
    n -= take;
  }
}

// How many units from `i` on repeat the ones `back` units before, up to `limit`.
size_t match_length(std::span<const uint8_t> out, size_t i, size_t back, size_t unit,
                    size_t limit) {
  // The source may overlap the run it produces: with back 1 over a row of equal pixels, each unit
  // compares with its neighbour, so a run longer than the distance still counts in full.
  const uint8_t* a = out.data() + i * unit;
  const uint8_t* b = a - back * unit;
  size_t n = 0;
  while (n < limit && std::memcmp(a + n * unit, b + n * unit, unit) == 0) ++n;
  return n;
}

// Describes one format for compress: bytes per pixel, how many distance indices to try, the
// shortest copy worth a code, the longest one code carries, the distance table and the copy-code
// writer.
struct Format {
  size_t unit;  // bytes a pixel
  uint32_t distances;
  uint64_t copy_min;
  uint64_t copy_max;
  int64_t (*distance)(uint32_t, int64_t);
  void (*put_copy)(std::vector<uint8_t>&, uint32_t, uint64_t);
};

// At each position the longest copy any distance offers; pixels no copy covers gather into
// literal runs.
std::vector<uint8_t> compress(const Format& f, uint32_t width, uint32_t height,
                              std::span<const uint8_t> pixels) {
  const size_t total = size_t{width} * height;
  // Nothing is written for an empty picture or for one with fewer bytes than width times height
  // units.
  if (total == 0 || pixels.size() < total * f.unit) return {};
  // The first pixel opens the data raw, with no code, because no distance can reach before it; the
  // search therefore starts at pixel 1.
  std::vector<uint8_t> data(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(f.unit));
  size_t literal_from = 1;
  size_t i = 1;
  // Writes the pending literal run, pixels literal_from up to i; it is called before each copy and
  // once at the end.
  auto flush = [&] {
    if (literal_from < i) {
      const auto from = static_cast<ptrdiff_t>(literal_from * f.unit);
      const auto to = static_cast<ptrdiff_t>(i * f.unit);
      put_literal(data, {pixels.begin() + from, pixels.begin() + to}, f.unit);
    }
  };
  while (i < total) {
    uint32_t best_index = 0;
    size_t best = 0;
    // A copy may not run past the last pixel or beyond what one code sequence is allowed.
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(total - i, f.copy_max));
    for (uint32_t k = 0; k < f.distances; ++k) {
      // Distances are negative, so d counts pixels back. An index is skipped if it reaches before
      // pixel 0, or if the picture is so narrow that 3 minus the width is not negative (width 3
      // with index 6 gives 0).
      const int64_t d = -f.distance(k, width);
      if (d <= 0 || static_cast<uint64_t>(d) > i) continue;
      const size_t n = match_length(pixels, i, static_cast<size_t>(d), f.unit, limit);
      // Only a strictly longer match replaces the best one, so ties go to the lowest index.
      if (n > best) {
        best = n;
        best_index = k;
      }
    }
    // For RCT copy_min is 1, so even one matching pixel becomes a copy; for RC8, matches shorter
    // than 3 join the literal run.
    if (best >= f.copy_min) {
      flush();
      f.put_copy(data, best_index, best);
      i += best;
      literal_from = i;
    } else {
      ++i;
    }
  }
  flush();
  return data;
}

const Format kRct{3, kRctDistances, 1, kRctCopyMax, rct_distance, rct_put_copy};
const Format kRc8{1, kRc8Distances, kRc8CopyMin, kRc8CopyMax, rc8_distance, rc8_put_copy};

}  // namespace

// Indices 0-5 are 1 to 6 pixels back. Indices 6-12, 13-19 and 20-26 reach one, two and three rows
// up, from 3 right to 3 left. Indices 27-31 reach four rows up, from 2 right to 2 left. With width
// 100, index 6 gives -97 and index 31 gives -402.
int64_t rct_distance(uint32_t index, int64_t width) {
  if (index < 6) return -1 - static_cast<int64_t>(index);
  if (index < 13) return 3 - static_cast<int64_t>(index - 6) - width;
  if (index < 20) return 3 - static_cast<int64_t>(index - 13) - 2 * width;
  if (index < 27) return 3 - static_cast<int64_t>(index - 20) - 3 * width;
  return 2 - static_cast<int64_t>(index - 27) - 4 * width;
}

// Indices 0-3 are 1 to 4 pixels back, 4-10 reach one row up from 3 right to 3 left, and 11-15
// reach two rows up from 2 right to 2 left. With width 100, index 4 gives -97 and index 15 gives
// -202.
int64_t rc8_distance(uint32_t index, int64_t width) {
  if (index < 4) return -1 - static_cast<int64_t>(index);
  if (index < 11) return 3 - static_cast<int64_t>(index - 4) - width;
  return 2 - static_cast<int64_t>(index - 11) - 2 * width;
}

void rct_put_literal(std::vector<uint8_t>& data, std::span<const uint8_t> bgr) {
  put_literal(data, bgr, 3);
}

void rc8_put_literal(std::vector<uint8_t>& data, std::span<const uint8_t> indices) {
  put_literal(data, indices, 1);
}

// The code byte is 0x80 plus the index in bits 2-6 and a length field in bits 0-1. Lengths 1-3
// store length minus 1; field 3 means a 16-bit length minus 4 follows. Index 2 with count 5 gives
// 0x8B, then 1, 0.
void rct_put_copy(std::vector<uint8_t>& data, uint32_t index, uint64_t count) {
  const auto code = static_cast<uint8_t>(0x80 | (index & 31) << 2);
  while (count > 0) {
    const uint64_t take = std::min<uint64_t>(count, kRctCopyMax);
    if (take >= 4) {
      data.push_back(code | 3);
      put_u16le(data, static_cast<uint16_t>(take - 4));
    } else {
      data.push_back(static_cast<uint8_t>(code | (take - 1)));
    }
    count -= take;
  }
}

// The code byte is 0x80 plus the index in bits 3-6 and a length field in bits 0-2. Lengths 3-9
// store length minus 3; field 7 means a 16-bit length minus 10 follows. Index 1 with count 12
// gives 0x8F, then 2, 0.
void rc8_put_copy(std::vector<uint8_t>& data, uint32_t index, uint64_t count) {
  const auto code = static_cast<uint8_t>(0x80 | (index & 15) << 3);
  while (count > 0) {
    uint64_t take = std::min<uint64_t>(count, kRc8CopyMax);
    // Leave no rest too short for a code of its own.
    if (count - take > 0 && count - take < kRc8CopyMin) take -= kRc8CopyMin;
    if (take < kRc8CopyMin) return;
    if (take >= 10) {
      data.push_back(code | 7);
      put_u16le(data, static_cast<uint16_t>(take - 10));
    } else {
      data.push_back(static_cast<uint8_t>(code | (take - 3)));
    }
    count -= take;
  }
}

// A difference picture adds, after the header, a 16-bit length that counts the terminating zero,
// then the name, then the zero: base a.rct gives 6, 0, five name bytes and 0.
std::vector<uint8_t> rct_file(uint32_t width, uint32_t height, std::span<const uint8_t> data,
                              const std::string& base_name) {
  std::vector<uint8_t> out;
  put_header(out, base_name.empty() ? kRctPlainMagic : kRctDifferenceMagic, width, height,
             data.size());
  if (!base_name.empty()) {
    put_u16le(out, static_cast<uint16_t>(base_name.size() + 1));
    out.insert(out.end(), base_name.begin(), base_name.end());
    out.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The 768-byte palette (256 entries of three bytes) sits between the header and the data.
std::vector<uint8_t> rc8_file(uint32_t width, uint32_t height,
                              const std::array<uint8_t, 768>& palette,
                              std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  put_header(out, kRc8Magic, width, height, data.size());
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> rct_compress(uint32_t width, uint32_t height, std::span<const uint8_t> bgr) {
  return compress(kRct, width, height, bgr);
}

std::vector<uint8_t> rc8_compress(uint32_t width, uint32_t height,
                                  std::span<const uint8_t> indices) {
  return compress(kRc8, width, height, indices);
}

std::vector<uint8_t> rct_encode(uint32_t width, uint32_t height, std::span<const uint8_t> bgr,
                                const std::string& base_name) {
  return rct_file(width, height, rct_compress(width, height, bgr), base_name);
}

std::vector<uint8_t> rc8_encode(uint32_t width, uint32_t height,
                                const std::array<uint8_t, 768>& palette,
                                std::span<const uint8_t> indices) {
  return rc8_file(width, height, palette, rc8_compress(width, height, indices));
}

std::array<uint8_t, 768> grey_palette() {
  std::array<uint8_t, 768> p{};
  for (size_t i = 0; i < 256; ++i) p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<uint8_t>(i);
  return p;
}

}  // namespace vostel::picenc
