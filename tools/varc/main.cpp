// varc: packs files into a game archive and lists archives.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/host_path.h"
#include "resource/archive.h"
#include "varc/varc.h"

namespace {

constexpr const char* kUsage =
    "usage: varc -o ARCHIVE.arc FILE|FOLDER...   pack files (a folder: every file below it)\n"
    "       varc -l ARCHIVE.arc [NAME...]        list members (hash, offset, size; the name\n"
    "                                            when one of the NAMEs has its hash)\n"
    "       varc --help\n"
    "Members are found by the hash of their lower-cased file name; folder parts are dropped.\n";

// Expands a folder into every path below it, depth first, in the order host_list_dir returns. Any
// path that host_is_dir does not report as a folder is kept as given, so pack_files is where a
// missing file gets reported.
void collect(const std::string& path, std::vector<std::string>& files) {
  if (!vostel::host_is_dir(path)) {
    files.push_back(path);
    return;
  }
  for (const vostel::HostDirEntry& e : vostel::host_list_dir(path)) {
    collect(vostel::host_join(path, e.name), files);
  }
}

int pack(const std::string& archive, const std::vector<std::string>& inputs) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) collect(input, files);
  std::string error;
  if (!varc::pack_files(archive, files, &error)) {
    std::fprintf(stderr, "varc: %s\n", error.c_str());
    return 1;
  }
  // The count printed is of expanded files, not of command-line arguments.
  std::printf("varc: %zu files packed into %s\n", files.size(), archive.c_str());
  return 0;
}

// Reads only the header and the entry table, never member data, and leaves all validation to
// list_archive, which receives the real file size.
int list(const std::string& archive, const std::vector<std::string>& names) {
  std::FILE* f = std::fopen(archive.c_str(), "rb");
  struct stat st {};
  if (!f || ::fstat(fileno(f), &st) != 0) {
    std::fprintf(stderr, "varc: cannot read '%s'\n", archive.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  const auto file_size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> head(vostel::kArchiveHeaderSize);
  // Trimming to what fread returned lets a short file reach list_archive as a short header, not as
  // zero padding.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  uint32_t count = 0;
  std::string error;
  if (vostel::archive_check_header(head, file_size, count, &error) == vostel::ArchiveCheck::kOk) {
    // The table holds count entries plus the closing one, 8 bytes each, so 10 members need 88
    // bytes.
    head.resize(vostel::kArchiveHeaderSize + (static_cast<size_t>(count) + 1) * 8);
    head.resize(vostel::kArchiveHeaderSize + std::fread(head.data() + vostel::kArchiveHeaderSize, 1,
                                                        head.size() - vostel::kArchiveHeaderSize,
                                                        f));
  }
  std::fclose(f);
  std::vector<std::string> candidates;
  // Names are converted to code page 932 before hashing, as pack_files does, so a name typed on
  // the host finds its member.
  for (const std::string& n : names) candidates.push_back(vostel::host_name_to_cp932(n));
  std::vector<varc::Listed> members;
  if (!varc::list_archive(head, file_size, candidates, members, &error)) {
    std::fprintf(stderr, "varc: '%s' is not a valid archive: %s\n", archive.c_str(), error.c_str());
    return 1;
  }
  std::printf("%-10s %10s %10s  %s\n", "hash", "offset", "size", "name");
  for (const varc::Listed& m : members) {
    std::printf("0x%08X %10u %10u  %s\n", m.hash, m.offset, m.size,
                m.name ? vostel::cp932_to_utf8_lossy(*m.name).c_str() : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    // Asking for help prints to stdout with status 0; giving no arguments is a usage error with
    // status 2.
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  // -o needs at least one input, and -l needs only the archive; anything else prints usage.
  if (args[0] == "-o" && args.size() >= 3) {
    return pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (args[0] == "-l" && args.size() >= 2) {
    return list(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  std::fputs(kUsage, stderr);
  return 2;
}
