/*
 * Builds archives in the format resource/archive.h reads, and lists them. build_archive (members
 * in memory) and pack_files (members streamed from host files) both use plan, which sorts members
 * by name hash, rejects equal hashes and assigns offsets. They also both use header_and_table,
 * which writes the 16-byte magic, the member count, two zero words and the entry table; member
 * data follows in hash order. list_archive checks a header and table the caller has read and names
 * the entries whose hash matches a given candidate.
 */
#include "varc/varc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "common/atomic_file.h"
#include "common/byte_reader.h"
#include "common/host_path.h"
#include "common/name_hash.h"
#include "common/sjis.h"
#include "resource/archive.h"

namespace varc {
namespace {

using vostel::ArchiveEntry;

// One member waiting to be written: its name hash, its index into the caller's list and its size
// in bytes.
struct Planned {
  uint32_t hash;
  size_t source;  // index into the caller's list
  uint64_t size;
};

// Orders the members by hash and checks that their offsets fit the format's 32 bits.
bool plan(std::vector<Planned>& planned, const std::vector<std::string>& names,
          std::vector<ArchiveEntry>& table, std::string* error) {
  // The table is sorted by hash and data is written in the same order, so offsets rise along the
  // table.
  std::sort(planned.begin(), planned.end(),
            [](const Planned& a, const Planned& b) { return a.hash < b.hash; });
  for (size_t i = 1; i < planned.size(); ++i) {
    if (planned[i].hash == planned[i - 1].hash) {
      if (error) {
        *error = "'" + names[planned[i - 1].source] + "' and '" + names[planned[i].source] +
                 "' have the same name hash; the engine could find only one of them";
      }
      return false;
    }
  }
  // Data starts after the header and the count-plus-one 8-byte entries. If that start is B,
  // members of 10 and 20 bytes get offsets B and B+10, and the closing entry gets B+30.
  uint64_t offset = vostel::kArchiveHeaderSize + 8ull * (planned.size() + 1);
  table.clear();
  for (const Planned& p : planned) {
    table.push_back({p.hash, static_cast<uint32_t>(offset)});
    offset += p.size;
    // The check follows each addition, so the closing offset (the end of the file) must also fit
    // in 32 bits.
    if (offset > 0xFFFFFFFFull) {
      if (error) *error = "archive would exceed 4 GiB, which its 32-bit offsets cannot address";
      return false;
    }
  }
  // The closing entry has hash 0 and marks where the last member ends; each size is the next
  // offset minus the member's own.
  table.push_back({0, static_cast<uint32_t>(offset)});
  return true;
}

std::vector<uint8_t> header_and_table(const std::vector<ArchiveEntry>& table) {
  std::vector<uint8_t> out(vostel::kArchiveMagic, vostel::kArchiveMagic + 16);
  // The count excludes the closing entry.
  vostel::put_u32le(out, static_cast<uint32_t>(table.size() - 1));
  vostel::put_u32le(out, 0);
  vostel::put_u32le(out, 0);
  for (const ArchiveEntry& e : table) {
    vostel::put_u32le(out, e.hash);
    vostel::put_u32le(out, e.offset);
  }
  return out;
}

}  // namespace

Built build_archive(const std::vector<Member>& members) {
  Built built;
  std::vector<Planned> planned;
  std::vector<std::string> names;
  for (size_t i = 0; i < members.size(); ++i) {
    // Member names are hashed exactly as given, without the conversion that pack_files applies.
    planned.push_back({vostel::file_name_hash(members[i].name), i, members[i].data.size()});
    names.push_back(members[i].name);
  }
  std::vector<ArchiveEntry> table;
  if (!plan(planned, names, table, &built.error)) return built;
  built.bytes = header_and_table(table);
  for (const Planned& p : planned) {
    const auto& data = members[p.source].data;
    built.bytes.insert(built.bytes.end(), data.begin(), data.end());
  }
  built.ok = true;
  return built;
}

bool pack_files(const std::string& archive_path, const std::vector<std::string>& files,
                std::string* error) {
  std::vector<Planned> planned;
  std::vector<std::string> names;
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat st {};
    // The size is taken from stat now, before the header is written, because every offset depends
    // on it.
    if (::stat(files[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      if (error) *error = "cannot read '" + files[i] + "'";
      return false;
    }
    // Only the file part is hashed; names keeps the full path so the duplicate-hash error can tell
    // the files apart.
    const std::string name = vostel::host_name_to_cp932(vostel::sjis_file_part(files[i]));
    planned.push_back({vostel::file_name_hash(name), i, static_cast<uint64_t>(st.st_size)});
    names.push_back(files[i]);
  }
  std::vector<ArchiveEntry> table;
  if (!plan(planned, names, table, error)) return false;
  vostel::AtomicFile out;
  if (!out.open(archive_path) || !out.write(header_and_table(table))) {
    if (error) *error = out.error();
    return false;
  }
  std::vector<uint8_t> buffer(1 << 20);
  for (const Planned& p : planned) {
    std::FILE* in = std::fopen(files[p.source].c_str(), "rbe");
    if (!in) {
      if (error) *error = "cannot read '" + files[p.source] + "'";
      return false;
    }
    uint64_t left = p.size;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
      const size_t n = std::fread(buffer.data(), 1, want, in);
      // A short read ends the copy, and the bytes still left then report the file as changed.
      if (n != want || !out.write(buffer.data(), n)) break;
      left -= n;
    }
    std::fclose(in);
    if (left > 0) {
      if (error) *error = "'" + files[p.source] + "' changed while it was packed";
      return false;
    }
  }
  // commit finishes the atomic write; every earlier return leaves it uncommitted.
  if (!out.commit()) {
    if (error) *error = out.error();
    return false;
  }
  return true;
}

bool list_archive(std::span<const uint8_t> head, uint64_t file_size,
                  const std::vector<std::string>& candidate_names, std::vector<Listed>& out,
                  std::string* error) {
  uint32_t count = 0;
  if (vostel::archive_check_header(head, file_size, count, error) != vostel::ArchiveCheck::kOk) {
    return false;
  }
  const size_t table_size = (static_cast<size_t>(count) + 1) * 8;
  if (head.size() < vostel::kArchiveHeaderSize + table_size) {
    if (error) *error = "entry table is short";
    return false;
  }
  std::vector<ArchiveEntry> entries;
  if (vostel::archive_parse_table(head.subspan(vostel::kArchiveHeaderSize, table_size), count,
                                  file_size, entries, error) != vostel::ArchiveCheck::kOk) {
    return false;
  }
  std::unordered_map<uint32_t, std::string> names;
  // emplace keeps the first of several candidates that share a hash.
  for (const std::string& name : candidate_names) names.emplace(vostel::file_name_hash(name), name);
  out.clear();
  for (uint32_t i = 0; i < count; ++i) {
    // Sizes come from consecutive offsets, with the closing entry bounding the last member.
    Listed item{entries[i].hash, entries[i].offset, vostel::archive_member_size(entries, i), {}};
    if (const auto it = names.find(item.hash); it != names.end()) item.name = it->second;
    out.push_back(std::move(item));
  }
  return true;
}

}  // namespace varc
