// Hostile glyph cache files. A whole file is 320 KiB of tables before the first glyph, far more
// than random bytes reach, so the input edits a small good file instead: its first four bytes
// cut it to a length, then every five bytes set one byte (a 32-bit position and the value).
// Whatever comes of it, the cache either refuses the file or holds glyphs that lie wholly in its
// data, and what it holds reads back the same from its own bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "text/glyph_cache.h"

namespace {

std::vector<uint8_t> good_file() {
  vostel::GlyphCache cache;
  vostel::glyph_cache_open_empty(cache, "face", 3, 6);
  std::vector<uint8_t> rows(60 * 6, 7);
  for (uint16_t code : {uint16_t{'a'}, uint16_t{'b'}, uint16_t{0x8482}}) {
    vostel::glyph_cache_store(cache, code, code == 'a' ? 5 : 60, rows.data(), 60);
  }
  return vostel::glyph_cache_bytes(cache);
}

uint32_t u32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> good = good_file();
  std::vector<uint8_t> file = good;
  if (size >= 4) file.resize(u32(data) % (good.size() + 64));
  for (size_t at = 4; at + 5 <= size && !file.empty(); at += 5) {
    file[u32(data + at) % file.size()] = data[at + 4];
  }
  vostel::GlyphCache cache;
  if (!vostel::glyph_cache_open_file(cache, "face", 3, 6, file)) return 0;
  uint32_t sum = 0;
  for (uint32_t code = 0; code < vostel::kGlyphCodes; ++code) {
    int32_t advance = 0;
    const uint8_t* rows = vostel::glyph_cache_find(cache, static_cast<uint16_t>(code), advance);
    if (!rows) continue;
    for (int32_t i = 0; i < advance * vostel::glyph_cache_rows(cache); ++i) sum += rows[i];
  }
  vostel::GlyphCache again;
  if (!vostel::glyph_cache_open_file(again, "face", 3, 6, vostel::glyph_cache_bytes(cache))) {
    std::abort();
  }
  if (again.data != cache.data || again.advance != cache.advance) std::abort();
  return static_cast<int>(sum & 0);
}
