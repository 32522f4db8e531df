// The glyph cache in memory and in its file: what is stored comes back the same after a reload,
// the file is named after the face and the oversampled size, and a file that does not hold
// together gives an empty cache.
#include "text/glyph_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/encoding.h"

namespace vostel {
namespace {

std::vector<uint8_t> glyph(int32_t advance, int32_t rows, uint8_t seed) {
  std::vector<uint8_t> out(static_cast<size_t>(advance * rows));
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(seed + i);
  return out;
}

void put32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(GlyphCacheTest, TheFileIsNamedAfterTheFaceAndTheOversampledSize) {
  EXPECT_EQ(cp932_to_utf8_lossy(glyph_cache_file_name(sjis("ＭＳ ゴシック"), 40, 80)),
            "savedata\\fc_ＭＳ ゴシック_040x080.fcd");
  // No face name can lead out of the folder; a double-byte character with a "\" second byte
  // (ソ is 83 5C) stays whole.
  EXPECT_EQ(cp932_to_utf8_lossy(glyph_cache_file_name(sjis("..\\a/b:ソ"), 4, 8)),
            "savedata\\fc_.._a_b_ソ_004x008.fcd");
}

TEST(GlyphCacheTest, StoredGlyphsComeBackFromTheFile) {
  GlyphCache cache;
  glyph_cache_open_empty(cache, sjis("ＭＳ ゴシック"), 10, 20);
  const auto a = glyph(9, 20, 1);
  const auto wide = glyph(20, 20, 7);
  EXPECT_TRUE(glyph_cache_store(cache, 'A', 9, a.data(), 9));
  EXPECT_TRUE(glyph_cache_store(cache, 0xA082, 20, wide.data(), 20));
  EXPECT_FALSE(glyph_cache_store(cache, 'A', 9, a.data(), 9));  // once only
  // Advances that do not fit the byte are never stored: the glyph is drawn uncached.
  const auto huge = glyph(300, 20, 3);
  EXPECT_FALSE(glyph_cache_store(cache, 'B', 300, huge.data(), 300));
  EXPECT_FALSE(glyph_cache_store(cache, 'C', 0, huge.data(), 300));
  EXPECT_TRUE(cache.dirty);

  const std::vector<uint8_t> file = glyph_cache_bytes(cache);
  EXPECT_EQ(file.size(), kGlyphCacheHeaderBytes + 9 * 20 + 20 * 20);
  GlyphCache again;
  ASSERT_TRUE(glyph_cache_open_file(again, sjis("ＭＳ ゴシック"), 10, 20, file));
  int32_t advance = 0;
  const uint8_t* rows = glyph_cache_find(again, 0xA082, advance);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(advance, 20);
  EXPECT_EQ(std::memcmp(rows, wide.data(), wide.size()), 0);
  EXPECT_EQ(glyph_cache_find(again, 'B', advance), nullptr);
  EXPECT_FALSE(again.dirty);
}

TEST(GlyphCacheTest, AFileThatDoesNotHoldTogetherGivesAnEmptyCache) {
  GlyphCache cache;
  glyph_cache_open_empty(cache, sjis("ＭＳ 明朝"), 12, 24);
  const auto g = glyph(12, 24, 5);
  glyph_cache_store(cache, 'x', 12, g.data(), 12);
  const std::vector<uint8_t> good = glyph_cache_bytes(cache);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 1000)});
  cases.push_back({"short data", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  Case other_size{"other size", good};
  put32(other_size.file, 264, 4 * 25);
  cases.push_back(other_size);
  Case far_glyph{"glyph beyond the data", good};
  put32(far_glyph.file, 268 + 65536 + 4 * 'x', 1);
  cases.push_back(far_glyph);
  Case huge{"size beyond any file", good};
  put32(huge.file, 327952, 0xFFFFFFFF);
  cases.push_back(huge);
  Case no_zero{"face without its zero", good};
  std::memset(no_zero.file.data(), 'a', kGlyphCacheFaceBytes);
  cases.push_back(no_zero);
  for (const Case& c : cases) {
    GlyphCache loaded;
    EXPECT_FALSE(glyph_cache_open_file(loaded, sjis("ＭＳ 明朝"), 12, 24, c.file)) << c.what;
    int32_t advance = 0;
    EXPECT_TRUE(loaded.open) << c.what;  // open, and empty
    EXPECT_EQ(glyph_cache_find(loaded, 'x', advance), nullptr) << c.what;
  }
  GlyphCache loaded;
  EXPECT_TRUE(glyph_cache_open_file(loaded, sjis("ＭＳ 明朝"), 12, 24, good));
}

}  // namespace
}  // namespace vostel
