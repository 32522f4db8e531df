#include "resource/fast_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/atomic_file.h"
#include "common/encoding.h"
#include "common/host_path.h"
#include "common/sjis.h"
#include "platform/platform.h"
#include "resource/sources.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

constexpr size_t kLineMax = 511;
// The game's archive must be this much newer (100-ns units) before the copy is replaced.
constexpr uint64_t kCopySlack = 2000;
// Copies go in 1 MiB chunks, and window events are pumped after each chunk so a large archive does
// not stall the window.
constexpr size_t kCopyChunk = 1 << 20;

// The first `count` non-empty lines of the fast folder file (stops reading after them).
std::vector<std::string> read_lines(Engine& engine, size_t count) {
  std::vector<std::string> lines;
  const std::string& dir = engine.sources->game_dir;
  auto path = host_find(dir, "fastread.inf");
  std::unique_ptr<DataStream> in = path ? DataStream::open(*path, "rt") : nullptr;
  if (!in) {
    path = host_find(dir, "fastread.txt");
    in = path ? DataStream::open(*path, "rt") : nullptr;
  }
  if (!in) return lines;
  std::string raw;
  // Stops once `count` lines are kept. Blank lines and comment-only lines are dropped and do not
  // count.
  while (lines.size() < count && in->gets(raw, kLineMax)) {
    std::string line = fast_folder_clean_line(raw);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

bool copy_archive(Engine& engine, const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rbe");
  if (!in) return false;
  struct stat st {};
  AtomicFile out;
  // The source's status is taken before copying so the copy can be given its modification time. A
  // failed fstat or open skips the loop and leaves ok false.
  bool ok = ::fstat(fileno(in), &st) == 0 && out.open(to);
  std::vector<uint8_t> buffer(kCopyChunk);
  while (ok) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    // A read of 0 bytes means end of file or an error; ferror tells the two apart, so only a clean
    // end counts as success.
    if (n == 0) {
      ok = !std::ferror(in);
      break;
    }
    ok = out.write(buffer.data(), n);
    engine.platform.pump_events();
  }
  std::fclose(in);
  if (ok) {
    // The copy gets the game archive's time, so the next refresh sees the two as equal and does
    // not copy again.
    out.keep_modification_time(st.st_mtim);
    ok = out.commit();
  }
  // The failure is only logged; nothing is committed, and the caller does not look at the result.
  if (!ok) {
    debug_logf(engine, "refresh_archive_copy : [%s] could not be copied (%s)",
               host_name_to_cp932(to).c_str(), out.error().c_str());
  }
  return ok;
}

}  // namespace

std::string fast_folder_clean_line(std::string_view line) {
  const size_t semicolon = sjis_find_first(line, ';');
  if (semicolon != std::string_view::npos) line = line.substr(0, semicolon);
  // The scan steps by sjis_char_len, so a '/' that is the second byte of a double-byte character
  // never starts a comment. The bound i + 1 < size leaves room for the second '/'.
  for (size_t i = 0; i + 1 < line.size(); i += sjis_char_len(line, i)) {
    if (line[i] == '/' && line[i + 1] == '/') {
      line = line.substr(0, i);
      break;
    }
  }
  while (!line.empty() && static_cast<uint8_t>(line.front()) < 0x21) line.remove_prefix(1);
  while (!line.empty() && static_cast<uint8_t>(line.back()) < 0x21) line.remove_suffix(1);
  return std::string(line);
}

std::optional<std::string> fast_folder_host_path(const std::string& game_dir,
                                                 std::string_view line) {
  // A line starting with '\' or '/' is rooted at the host's "/". Any other line is joined below
  // the game folder, one part at a time.
  const bool absolute = !line.empty() && (line[0] == '\\' || line[0] == '/');
  std::string path = absolute ? "/" : game_dir;
  for (const std::string_view part : sjis_split_path(line)) {
    // A part holding ':', as a drive letter does, has no meaning on this host, so the whole line
    // is refused.
    if (sjis_find_first(part, ':') != std::string_view::npos) return std::nullopt;
    path = host_join(path, cp932_to_host_name(part));
  }
  // Only possible when game_dir is empty and the line yields no parts.
  if (path.empty()) return std::nullopt;
  return path;
}

void fast_folder_read_first(Engine& engine) {
  Sources& s = *engine.sources;
  if (s.release_mode) return;
  const auto lines = read_lines(engine, 1);
  if (lines.empty()) return;
  const auto folder = fast_folder_host_path(s.game_dir, lines[0]);
  if (!folder) {
    debug_logf(engine, "fastread : [%s] is not a folder of this system; ignored", lines[0].c_str());
    return;
  }
  // The "savedata" folder is made even when the folder then turns out to be on the game's own
  // device.
  host_make_folders(host_join(*folder, "savedata"));
  // On the game's own device a copy gains nothing: the fast folder stays empty and the base folder
  // is not changed. An empty game_dir is compared as ".".
  if (host_same_device(*folder, s.game_dir.empty() ? "." : s.game_dir)) {
    s.fast_folder.clear();
    return;
  }
  s.fast_folder = *folder;
  set_base_folder(engine, *folder);
}

FastFolderExtras fast_folder_read_second(Engine& engine) {
  FastFolderExtras extras;
  if (engine.sources->release_mode) return extras;
  const auto lines = read_lines(engine, 3);
  if (!lines.empty()) {
    if (const auto folder = fast_folder_host_path(engine.sources->game_dir, lines[0])) {
      // Set under the sources' lock, the same lock writable_path holds while it reads fast_folder.
      // A line naming no folder of this system leaves the earlier value as it was.
      std::lock_guard guard(engine.sources->lock);
      engine.sources->fast_folder = *folder;
    }
  }
  if (lines.size() > 1) extras.script_source_folder = lines[1];
  if (lines.size() > 2) extras.editor_command = lines[2];
  return extras;
}

void refresh_archive_copy(Engine& engine, std::string_view name) {
  const std::string& fast = engine.sources->fast_folder;
  if (fast.empty()) return;
  const std::string file_name = std::string(name) + ".arc";
  const auto copy = host_path_for_write(fast, file_name);
  if (!copy) return;
  const auto game = host_find(engine.sources->game_dir, file_name);
  struct stat game_st {};
  // When the game's archive is missing, is not a regular file or cannot be read, the copy is
  // deleted and nothing is copied.
  if (!game || ::stat(game->c_str(), &game_st) != 0 || !S_ISREG(game_st.st_mode) ||
      ::access(game->c_str(), R_OK) != 0) {
    std::remove(copy->c_str());
    return;
  }
  struct stat copy_st {};
  if (::stat(copy->c_str(), &copy_st) == 0 && S_ISREG(copy_st.st_mode) &&
      host_file_time(game_st) <= host_file_time(copy_st) + kCopySlack) {
    return;
  }
  copy_archive(engine, *game, *copy);
}

}  // namespace vostel
