// The archive format ("VostelArcV1.000"): a 28-byte header (16-byte magic, entry count N, two
// words nobody reads), a table of N + 1 pairs (name hash, absolute offset) sorted by hash, whose
// last pair is a sentinel holding the end of the member data, and the members one after another.
// Members are never copied: a member opens as the archive file itself, limited to the member.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

inline constexpr char kArchiveMagic[16] = "VostelArcV1.000";
inline constexpr size_t kArchiveHeaderSize = 28;

struct ArchiveEntry {
  uint32_t hash = 0;
  uint32_t offset = 0;
};

struct ArchiveIndex {
  std::array<uint8_t, kArchiveHeaderSize> header{};
  std::vector<ArchiveEntry> entries;  // N + 1, the last one the sentinel

  uint32_t count() const { return entries.empty() ? 0 : static_cast<uint32_t>(entries.size() - 1); }
};

enum class ArchiveCheck {
  kOk,
  kNotArchive,  // short header or wrong magic
  kDamaged,     // header fine, table impossible for this file
};

// Checks a header against the size of its file, before anything is allocated: the table must fit
// in the file. On success `count` is N.
ArchiveCheck archive_check_header(std::span<const uint8_t> header, uint64_t file_size,
                                  uint32_t& count, std::string* why);

// Parses and validates the table bytes ((N + 1) * 8) that follow a checked header: offsets never
// decrease, lie past the table, and the sentinel lies within the file.
ArchiveCheck archive_parse_table(std::span<const uint8_t> table, uint32_t count, uint64_t file_size,
                                 std::vector<ArchiveEntry>& out, std::string* why);

// Reads the header and table of an open archive file of `file_size` bytes.
ArchiveCheck archive_read_index(std::FILE* file, uint64_t file_size, ArchiveIndex& out,
                                std::string* why);

// Binary search of the N sorted entries; the entry number or nullopt.
std::optional<uint32_t> archive_find(const std::vector<ArchiveEntry>& entries, uint32_t hash);

// Size of member i: the next entry's offset minus its own.
inline uint32_t archive_member_size(const std::vector<ArchiveEntry>& entries, uint32_t i) {
  return entries[i + 1].offset - entries[i].offset;
}

}  // namespace vostel
