// The archive packer: builds "VostelArcV1.000" archives from files and lists them. Members are
// found by the hash of their lowered file name only, so the packer refuses two names of equal
// hash (the engine could find only one of them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varc {

struct Member {
  std::string name;  // file name with extension, Shift-JIS, no folder part
  std::vector<uint8_t> data;
};

struct Built {
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::string error;
};

// An archive in memory (tests and small fixtures).
Built build_archive(const std::vector<Member>& members);

// Packs host files into an archive file, written atomically, without holding the members in
// memory. Member names are the files' names (converted to Shift-JIS).
bool pack_files(const std::string& archive_path, const std::vector<std::string>& files,
                std::string* error);

struct Listed {
  uint32_t hash = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  std::optional<std::string> name;  // when a candidate name of this hash was given
};

// The members of an archive in table order, with names for the hashes of `candidate_names`
// (Shift-JIS file names). `head` holds at least the header and the table of a file of
// `file_size` bytes. False with a reason for a file that is not a valid archive.
bool list_archive(std::span<const uint8_t> head, uint64_t file_size,
                  const std::vector<std::string>& candidate_names, std::vector<Listed>& out,
                  std::string* error);

}  // namespace varc
