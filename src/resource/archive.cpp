/*
 * Validates an archive's header and entry table, checking every bound against the file size before
 * trusting it, and finds members by name hash. archive_read_index reads the header and lets
 * archive_check_header give N and bound the table. It then reads the (N + 1) * 8 table bytes and
 * passes them to archive_parse_table. It fills `out` only when all checks pass, and each refusal
 * puts its reason in `why` when one is given.
 */
#include "resource/archive.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"

namespace vostel {
namespace {

ArchiveCheck refuse(ArchiveCheck check, std::string* why, const char* text) {
  if (why) *why = text;
  return check;
}

uint64_t table_end(uint32_t count) {
  // Computed in 64 bits so that a count of 0xFFFFFFFF cannot wrap around and pass the size check.
  // Example: N = 2 gives 28 + 8 * 3 = 52.
  return kArchiveHeaderSize + 8ull * (static_cast<uint64_t>(count) + 1);
}

}  // namespace

ArchiveCheck archive_check_header(std::span<const uint8_t> header, uint64_t file_size,
                                  uint32_t& count, std::string* why) {
  if (header.size() < kArchiveHeaderSize) {
    return refuse(ArchiveCheck::kNotArchive, why, "header is short");
  }
  if (std::memcmp(header.data(), kArchiveMagic, sizeof kArchiveMagic) != 0) {
    return refuse(ArchiveCheck::kNotArchive, why, "wrong magic");
  }
  // N is the little-endian word at byte 16, right after the 16-byte magic. It is stored in `count`
  // even when the table check below then refuses the header.
  count = load_u32le(header.data() + 16);
  if (table_end(count) > file_size) {
    return refuse(ArchiveCheck::kDamaged, why, "entry table runs past the end of the file");
  }
  return ArchiveCheck::kOk;
}

ArchiveCheck archive_parse_table(std::span<const uint8_t> table, uint32_t count, uint64_t file_size,
                                 std::vector<ArchiveEntry>& out, std::string* why) {
  const uint64_t pairs = static_cast<uint64_t>(count) + 1;
  // The caller must pass exactly the table bytes. A span of any other length is refused, not read
  // partly.
  if (table.size() != pairs * 8) {
    return refuse(ArchiveCheck::kDamaged, why, "entry table is short");
  }
  ByteReader in(table);
  std::vector<ArchiveEntry> entries(static_cast<size_t>(pairs));
  const uint64_t data_start = table_end(count);
  // Starting `previous` at data_start lets the loop check every entry, the first included, against
  // the one before it.
  uint64_t previous = data_start;
  for (ArchiveEntry& e : entries) {
    in.u32(e.hash);
    in.u32(e.offset);
    if (e.offset < data_start) {
      return refuse(ArchiveCheck::kDamaged, why, "member offset lies inside the header or table");
    }
    if (e.offset < previous) return refuse(ArchiveCheck::kDamaged, why, "member offsets decrease");
    previous = e.offset;
  }
  // Offsets never decrease, so the sentinel is the largest. Checking it alone keeps every member
  // inside the file, and keeps archive_member_size from going below zero.
  if (entries.back().offset > file_size) {
    return refuse(ArchiveCheck::kDamaged, why, "member data runs past the end of the file");
  }
  out = std::move(entries);
  return ArchiveCheck::kOk;
}

ArchiveCheck archive_read_index(std::FILE* file, uint64_t file_size, ArchiveIndex& out,
                                std::string* why) {
  std::array<uint8_t, kArchiveHeaderSize> header{};
  if (std::fread(header.data(), 1, header.size(), file) != header.size()) {
    return refuse(ArchiveCheck::kNotArchive, why, "header is short");
  }
  uint32_t count = 0;
  if (const ArchiveCheck c = archive_check_header(header, file_size, count, why);
      c != ArchiveCheck::kOk) {
    return c;
  }
  // The header check bounded the table by the file size, so this allocation is bounded too.
  std::vector<uint8_t> table(static_cast<size_t>((static_cast<uint64_t>(count) + 1) * 8));
  if (std::fread(table.data(), 1, table.size(), file) != table.size()) {
    return refuse(ArchiveCheck::kDamaged, why, "entry table is short");
  }
  std::vector<ArchiveEntry> entries;
  if (const ArchiveCheck c = archive_parse_table(table, count, file_size, entries, why);
      c != ArchiveCheck::kOk) {
    return c;
  }
  out.header = header;
  out.entries = std::move(entries);
  return ArchiveCheck::kOk;
}

std::optional<uint32_t> archive_find(const std::vector<ArchiveEntry>& entries, uint32_t hash) {
  // With fewer than two entries there is no real member beside the sentinel, so there is nothing
  // to search.
  if (entries.size() < 2) return std::nullopt;
  const auto last = entries.end() - 1;  // the sentinel is not searched
  // lower_bound gives the first real entry whose hash is not below the asked one. When several
  // entries share a hash, the first of them is returned.
  const auto it = std::lower_bound(entries.begin(), last, hash,
                                   [](const ArchiveEntry& e, uint32_t h) { return e.hash < h; });
  if (it == last || it->hash != hash) return std::nullopt;
  return static_cast<uint32_t>(it - entries.begin());
}

}  // namespace vostel
