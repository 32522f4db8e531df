// The glyph cache: antialiased glyphs of one face at one size, kept as their coverage rows and
// keyed by the 16-bit character code, in memory and in a file between runs, so that a character
// is rendered from its 4 x 4 oversampled picture only once.
//
// The file ("savedata\fc_<face>_<w>x<h>.fcd") is the engine's own layout: the face (260 bytes),
// the oversampled width and height, a byte of advance and a 32-bit offset for each of the 65536
// codes, the capacity, the size S and an unused word, then S bytes of glyph rows. A file that does
// not hold together (short, sizes of another font, a glyph beyond the data) gives an empty cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

inline constexpr size_t kGlyphCodes = 65536;
inline constexpr size_t kGlyphCacheFaceBytes = 260;
inline constexpr size_t kGlyphCacheHeaderBytes = 327960;
// The glyph data grows by this much when a glyph does not fit.
inline constexpr size_t kGlyphCacheGrowth = 524288;
// Glyph data beyond this is not read: no face at any size the engine draws comes near it.
inline constexpr size_t kGlyphCacheDataLimit = size_t{256} << 20;

struct GlyphCache {
  bool open = false;
  std::string face;              // Shift-JIS, at most 259 bytes
  int32_t cache_w = 0;           // 4 x the width it was opened for
  int32_t cache_h = 0;           // 4 x the size
  std::vector<uint8_t> advance;  // per code, 0 = not cached
  std::vector<uint32_t> offset;  // per code, into `data`
  std::vector<uint8_t> data;     // the glyph rows, S bytes
  size_t capacity = 0;           // as the file records it
  bool dirty = false;
};

// The cache file's name under the writable folder, in the engine's text: the face made safe for a
// file name (path separators, drive colons and control bytes become "_", by character).
std::string glyph_cache_file_name(std::string_view face, int32_t cache_w, int32_t cache_h);

// Opens an empty cache for the face at 4 x width and 4 x size.
void glyph_cache_open_empty(GlyphCache& cache, std::string_view face, int32_t width, int32_t size);
// Opens the cache from a file's bytes; an empty one (false) when they do not hold together for
// this face and size.
bool glyph_cache_open_file(GlyphCache& cache, std::string_view face, int32_t width, int32_t size,
                           std::span<const uint8_t> file);
// The file's bytes.
std::vector<uint8_t> glyph_cache_bytes(const GlyphCache& cache);
void glyph_cache_close(GlyphCache& cache);

// Rows of one glyph: cache_h / 4.
inline int32_t glyph_cache_rows(const GlyphCache& cache) { return cache.cache_h / 4; }
// The cached glyph's rows (advance bytes each, one after another), or nullptr. Inline: it runs
// for every character drawn.
inline const uint8_t* glyph_cache_find(const GlyphCache& cache, uint16_t code, int32_t& advance) {
  if (!cache.open || cache.advance.size() != kGlyphCodes || cache.advance[code] == 0) {
    return nullptr;
  }
  advance = cache.advance[code];
  return cache.data.data() + cache.offset[code];
}
// Stores a glyph of that advance from rows `stride` bytes apart; false (nothing stored) when the
// advance does not fit the one-byte field or the code is cached already.
bool glyph_cache_store(GlyphCache& cache, uint16_t code, int32_t advance, const uint8_t* rows,
                       size_t stride);

}  // namespace vostel
