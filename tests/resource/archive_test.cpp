/*
 * Tests reading an archive's index from a file, and looking members up by name hash. raw_archive
 * writes the header and table field by field, so a single field can be damaged. read_index passes
 * bytes through a temporary stdio file to archive_read_index. The tests check that a built archive
 * yields a hash-sorted table ending in a sentinel, and that malformed files are refused with a
 * reason and an empty index.
 */
#include "resource/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/byte_reader.h"
#include "common/name_hash.h"
#include "varc/varc.h"

namespace vostel {
namespace {

// An archive file built field by field, so a test can damage any field.
std::vector<uint8_t> raw_archive(uint32_t count, const std::vector<ArchiveEntry>& table,
                                 size_t data_bytes) {
  // The header is the 16 magic bytes, the count and two further words, 28 bytes in all; each table
  // entry that follows takes 8 bytes.
  std::vector<uint8_t> out(kArchiveMagic, kArchiveMagic + 16);
  put_u32le(out, count);
  put_u32le(out, 0xDEADBEEF);  // the two words nobody reads
  put_u32le(out, 0xDEADBEEF);
  // The table is written exactly as given, sentinel included, and is never sized from `count`, so
  // a case can make the two disagree.
  for (const ArchiveEntry& e : table) {
    put_u32le(out, e.hash);
    put_u32le(out, e.offset);
  }
  out.resize(out.size() + data_bytes, 'x');
  return out;
}

// archive_read_index takes a FILE* and a size, so the bytes go through a tmpfile. An empty vector
// writes nothing, and the rewind makes reading start at offset 0.
ArchiveCheck read_index(const std::vector<uint8_t>& file, ArchiveIndex& index, std::string* why) {
  std::FILE* f = std::tmpfile();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::rewind(f);
  const ArchiveCheck check = archive_read_index(f, file.size(), index, why);
  std::fclose(f);
  return check;
}

TEST(ArchiveTest, ReadsTheTableAndFindsMembersByHash) {
  const auto built = varc::build_archive({{"b.png", {'B', 'B'}}, {"a.png", {'A'}}, {"c.png", {}}});
  ASSERT_TRUE(built.ok) << built.error;
  ArchiveIndex index;
  ASSERT_EQ(read_index(built.bytes, index, nullptr), ArchiveCheck::kOk);
  ASSERT_EQ(index.count(), 3u);
  // Only neighbouring real members are compared; the sentinel after them is left out.
  for (uint32_t i = 0; i + 1 < index.count(); ++i) {
    EXPECT_LT(index.entries[i].hash, index.entries[i + 1].hash);  // sorted by hash
  }
  const auto a = archive_find(index.entries, name_hash("a.png"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(archive_member_size(index.entries, *a), 1u);
  // Offsets are absolute in the file, so indexing the built bytes gives the member's first byte.
  EXPECT_EQ(built.bytes[index.entries[*a].offset], 'A');
  const auto c = archive_find(index.entries, name_hash("c.png"));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(archive_member_size(index.entries, *c), 0u);
  EXPECT_FALSE(archive_find(index.entries, name_hash("d.png")).has_value());
  EXPECT_EQ(index.entries.back().offset, built.bytes.size());  // the sentinel
}

TEST(ArchiveTest, AnEmptyArchiveHoldsOnlyTheSentinel) {
  // For an empty archive, the sentinel offset 36 is the 28-byte header plus its own 8-byte entry.
  // With no data bytes, that is also the file size.
  const auto file = raw_archive(0, {{0, 36}}, 0);
  ArchiveIndex index;
  ASSERT_EQ(read_index(file, index, nullptr), ArchiveCheck::kOk);
  EXPECT_EQ(index.count(), 0u);
  // Hash 0, which the sentinel itself carries, is not found, so lookups cover only real members.
  EXPECT_FALSE(archive_find(index.entries, 0).has_value());
}

TEST(ArchiveTest, RefusesHostileFilesWithoutTrustingThem) {
  // For example, 28 + 8 * 3 = 52, so data0 is 52.
  const uint32_t data0 = kArchiveHeaderSize + 8 * 3;  // first byte after a table of 2 + sentinel
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ArchiveCheck expected;
  };
  std::vector<uint8_t> bad_magic = raw_archive(0, {{0, 36}}, 0);
  bad_magic[15] = '1';  // all 16 bytes count, the zero included
  std::vector<uint8_t> short_header = raw_archive(0, {{0, 36}}, 0);
  // 20 bytes is the magic plus the count, so the header ends before its two last words.
  short_header.resize(20);
  // The count 0xFFFFFFFF and the count 5 each need a table longer than the file. Count 5 needs 28
  // + 6 * 8 = 76 bytes, but the file has 44. The offset 4 points into the header.
  const Case cases[] = {
      {"count 0xFFFFFFFF", raw_archive(0xFFFFFFFF, {{1, 36}}, 100), ArchiveCheck::kDamaged},
      {"table past the end", raw_archive(5, {{1, 76}, {2, 76}}, 0), ArchiveCheck::kDamaged},
      {"decreasing offsets", raw_archive(2, {{1, data0 + 4}, {2, data0}, {0, data0 + 8}}, 8),
       ArchiveCheck::kDamaged},
      {"sentinel past the end", raw_archive(2, {{1, data0}, {2, data0 + 4}, {0, data0 + 99}}, 8),
       ArchiveCheck::kDamaged},
      {"member inside the table", raw_archive(2, {{1, 4}, {2, data0}, {0, data0 + 8}}, 8),
       ArchiveCheck::kDamaged},
      {"wrong magic", bad_magic, ArchiveCheck::kNotArchive},
      {"short header", short_header, ArchiveCheck::kNotArchive},
      {"empty file", {}, ArchiveCheck::kNotArchive},
  };
  // Each refusal must give a reason and leave no partly read entries behind.
  for (const Case& c : cases) {
    ArchiveIndex index;
    std::string why;
    EXPECT_EQ(read_index(c.file, index, &why), c.expected) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(index.entries.empty()) << c.what;
  }
}

}  // namespace
}  // namespace vostel
