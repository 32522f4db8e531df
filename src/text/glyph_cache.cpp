/*
 * Caches rendered glyphs per character code, each with a one-byte advance and an offset into one
 * data block of rows, and reads and writes that cache as a file. The file holds the face field,
 * the cache width and height, the advance table, the offset table, the capacity, the used byte
 * count, a zero word, then the data. glyph_cache_open_file starts from an empty open cache, so a
 * rejected file leaves that empty cache behind. glyph_cache_store appends a code's rows once and
 * marks the cache dirty, which is what makes a save write the file.
 */
#include "text/glyph_cache.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/sjis.h"
#include "common/strformat.h"

namespace vostel {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Little-endian, low byte first.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A face name as a C string of the engine's text, cut to fit the field with its zero.
std::string face_field(std::string_view face) {
  return std::string(sjis_cut(face, kGlyphCacheFaceBytes - 1));
}

void reset_tables(GlyphCache& cache) {
  cache.advance.assign(kGlyphCodes, 0);
  cache.offset.assign(kGlyphCodes, 0);
  cache.data.clear();
  cache.capacity = kGlyphCacheGrowth;
  cache.dirty = false;
}

}  // namespace

std::string glyph_cache_file_name(std::string_view face, int32_t cache_w, int32_t cache_h) {
  const std::string field = face_field(face);
  std::string safe;
  for (size_t i = 0; i < field.size();) {
    const size_t n = sjis_char_len(field, i);
    const auto c = static_cast<uint8_t>(field[i]);
    // Only single-byte characters are replaced, so a trailing byte that equals '\\' inside a
    // double-byte character stays.
    if (n == 1 && (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == 0x7F)) {
      safe += '_';
    } else {
      safe.append(field, i, n);
    }
    i += n;
  }
  // Width 10 and size 20 give cache_w 40 and cache_h 80, written "040x080".
  return str_printf("savedata\\fc_%s_%03dx%03d.fcd", safe.c_str(), cache_w, cache_h);
}

void glyph_cache_open_empty(GlyphCache& cache, std::string_view face, int32_t width, int32_t size) {
  cache.open = true;
  cache.face = face_field(face);
  cache.cache_w = 4 * width;
  cache.cache_h = 4 * size;
  reset_tables(cache);
}

bool glyph_cache_open_file(GlyphCache& cache, std::string_view face, int32_t width, int32_t size,
                           std::span<const uint8_t> file) {
  glyph_cache_open_empty(cache, face, width, size);
  ByteReader in(file);
  std::span<const uint8_t> name;
  std::span<const uint8_t> advances;
  int32_t w = 0;
  int32_t h = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t unused = 0;
  in.bytes(kGlyphCacheFaceBytes, name);
  in.i32(w);
  in.i32(h);
  in.bytes(kGlyphCodes, advances);
  std::vector<uint32_t> offsets(kGlyphCodes);
  for (uint32_t& o : offsets) in.u32(o);
  in.u32(capacity);
  in.u32(used);
  in.u32(unused);
  std::span<const uint8_t> glyphs;
  // Rejects a short header, a used count over the limit, or data shorter than the used count.
  if (!in.ok() || used > kGlyphCacheDataLimit || !in.bytes(used, glyphs)) return false;
  const auto* face_bytes = reinterpret_cast<const char*>(name.data());
  const std::string_view stored(face_bytes, strnlen(face_bytes, name.size()));
  // A stored name that fills its whole field has no zero and is rejected, as is any other face or
  // size.
  if (stored.size() == name.size() || stored != cache.face || w != cache.cache_w ||
      h != cache.cache_h) {
    return false;
  }
  // Every cached glyph must lie inside the data.
  const uint64_t rows = static_cast<uint64_t>(std::max(glyph_cache_rows(cache), 0));
  for (size_t code = 0; code < kGlyphCodes; ++code) {
    // Offset 100, advance 10 and 80 rows need used ≥ 900; the sum is 64-bit so it cannot wrap.
    if (advances[code] != 0 && uint64_t{offsets[code]} + advances[code] * rows > used) {
      return false;
    }
  }
  cache.advance.assign(advances.begin(), advances.end());
  cache.offset = std::move(offsets);
  cache.data.assign(glyphs.begin(), glyphs.end());
  // The capacity is recomputed from the used count; the stored capacity and the unused word are
  // ignored.
  cache.capacity = used + kGlyphCacheGrowth;
  return true;
}

std::vector<uint8_t> glyph_cache_bytes(const GlyphCache& cache) {
  std::vector<uint8_t> out;
  out.reserve(kGlyphCacheHeaderBytes + cache.data.size());
  out.insert(out.end(), cache.face.begin(), cache.face.end());
  // Zero-padded to the field; face_field keeps at most 31 bytes, so a zero always follows.
  out.resize(kGlyphCacheFaceBytes, 0);
  put32(out, static_cast<uint32_t>(cache.cache_w));
  put32(out, static_cast<uint32_t>(cache.cache_h));
  out.insert(out.end(), cache.advance.begin(), cache.advance.end());
  for (const uint32_t o : cache.offset) put32(out, o);
  put32(out, static_cast<uint32_t>(cache.capacity));
  put32(out, static_cast<uint32_t>(cache.data.size()));
  // The word that open_file reads into `unused`.
  put32(out, 0);
  out.insert(out.end(), cache.data.begin(), cache.data.end());
  return out;
}

void glyph_cache_close(GlyphCache& cache) { cache = GlyphCache{}; }

bool glyph_cache_store(GlyphCache& cache, uint16_t code, int32_t advance, const uint8_t* rows,
                       size_t stride) {
  // The advance is one byte in the file: a glyph wider than that is drawn but never cached.
  if (!cache.open || advance < 1 || advance > 255 || cache.advance[code] != 0) return false;
  const size_t n = static_cast<size_t>(advance);
  const auto height = static_cast<size_t>(std::max(glyph_cache_rows(cache), 0));
  if (cache.data.size() + n * height > kGlyphCacheDataLimit) return false;
  // Capacity rises in growth steps until it exceeds four times the glyph's bytes plus the data
  // size plus 16; it only bookkeeps the number saved in the file.
  while (n * height * 4 + cache.data.size() + 16 >= cache.capacity) {
    cache.capacity += kGlyphCacheGrowth;
  }
  cache.advance[code] = static_cast<uint8_t>(advance);
  // The offset is the data size before appending, so it points at this glyph's first row.
  cache.offset[code] = static_cast<uint32_t>(cache.data.size());
  for (size_t r = 0; r < height; ++r) {
    // n bytes from each of `height` rows, `stride` apart in the source.
    cache.data.insert(cache.data.end(), rows + r * stride, rows + r * stride + n);
  }
  cache.dirty = true;
  return true;
}

}  // namespace vostel
