/*
 * Registers the game's data sources and answers lookups across them. source_register turns a name
 * into an archive ("name.arc", read through archive_read_index) or into a folder scanned
 * recursively into a FolderIndex, which chains files by name hash. sources_register_startup
 * registers a fixed list of names in order after the fast folder is read. The lookups each take
 * the sources' lock and, for names that are not audio, try the base folder before the registered
 * sources in list order. Audio names try the base folder last. Writable paths go below the save
 * folder, the fast folder or the fallback root.
 */
#include "resource/sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "common/encoding.h"
#include "common/host_path.h"
#include "common/name_hash.h"
#include "common/sjis.h"
#include "platform/platform.h"
#include "resource/fast_folder.h"
#include "script/report.h"
#include "shell/engine.h"

namespace vostel {
namespace {

// Dispatch window messages every so many indexed files, so a long scan keeps the window alive.
constexpr uint32_t kFilesPerPump = 64;

// Folders and files that are never part of a game's data.
constexpr const char* kSkippedFolders[] = {"debuginfo", "mdb"};
constexpr const char* kSkippedExtensions[] = {".lnk", ".exe", ".com", ".dll", ".log", ".sue",
                                              ".mdb", ".mjs", ".mjh", ".db",  ".txt"};

// What a lookup needs to know about the asked-for name, computed once.
struct LookupKey {
  // The hash covers only the file part, so index chains match by bare file name. has_folder is
  // true when the file part is shorter than the whole name.
  explicit LookupKey(std::string_view asked)
      : name(asked),
        file_part(sjis_file_part(asked)),
        has_folder(file_part.size() != asked.size()),
        hash(file_name_hash(file_part)) {
    const std::string_view ext = sjis_extension(file_part);
    // Audio is ".ogg" or ".wav" in any case. For these names the base folder is tried after the
    // sources, not before.
    audio = sjis_equal_nocase(ext, ".ogg") || sjis_equal_nocase(ext, ".wav");
  }
  std::string_view name;
  std::string_view file_part;
  bool has_folder;
  bool audio = false;
  uint32_t hash;
};

// Calls `use` with the host path of each file of `index` that the name may mean, in index order,
// until `use` returns true. A name with a folder part is looked for below each folder that holds
// a file of its hash; otherwise the exactly equal name comes before one equal without regard to
// case.
template <typename Use>
bool for_each_candidate(const FolderIndex& index, const LookupKey& key, Use&& use) {
  if (key.has_folder) {
    for (uint32_t e = index.first_with(key.hash); e != FolderIndex::kNone; e = index.next_same[e]) {
      // With a folder part, an indexed file of the same hash only gives a folder to look in. The
      // full asked name is then found below that folder by host_find.
      if (auto path = host_find(index.dirs[index.dir_of[e]], key.name)) {
        if (use(*path)) return true;
      }
    }
    return false;
  }
  // Two passes over the same chain: first the byte-equal names, then the names equal only without
  // regard to case, skipping those already tried. An exact match therefore always wins within one
  // source.
  for (const bool exact : {true, false}) {
    for (uint32_t e = index.first_with(key.hash); e != FolderIndex::kNone; e = index.next_same[e]) {
      const std::string& name = index.names[e];
      const bool match =
          exact ? name == key.name : (name != key.name && sjis_equal_nocase(name, key.name));
      if (match && use(host_join(index.dirs[index.dir_of[e]], index.host_names[e]))) return true;
    }
  }
  return false;
}

bool has_skipped_extension(std::string_view name) {
  const std::string_view ext = sjis_extension(name);
  for (const char* skipped : kSkippedExtensions) {
    if (sjis_equal_nocase(ext, skipped)) return true;
  }
  return false;
}

bool is_skipped_folder(std::string_view name) {
  // A name ending in '.' is skipped along with the listed folders; this also covers "." and "..".
  if (!name.empty() && name.back() == '.') return true;
  for (const char* skipped : kSkippedFolders) {
    if (sjis_equal_nocase(name, skipped)) return true;
  }
  return false;
}

std::optional<uint64_t> plain_file_size(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

uint32_t clamp_size(uint64_t size) {
  // Sizes over 0xFFFFFFFF are capped to fit the 32-bit result.
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

void pump_while_scanning(Engine& engine) {
  // The counter lives in Sources, so it runs on across folders and registrations. Events are
  // pumped once every 64 files.
  if (++engine.sources->files_since_pump >= kFilesPerPump) {
    engine.sources->files_since_pump = 0;
    engine.platform.pump_events();
  }
}

struct FolderId {
  dev_t dev;
  ino_t ino;
  // Orders by device, then by inode, so the set holds one entry per distinct folder.
  bool operator<(const FolderId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

void index_folder(Engine& engine, DataSource& source, const std::string& host_dir,
                  std::set<FolderId>& visited) {
  FolderIndex& index = source.index;
  // A folder enters index.dirs only when its first kept file is met. A folder holding only
  // subfolders or skipped files adds no entry.
  uint32_t dir_id = FolderIndex::kNone;
  for (const HostDirEntry& entry : host_list_dir(host_dir)) {
    const std::string name = host_name_to_cp932(entry.name);
    const std::string host_path = host_join(host_dir, entry.name);
    if (entry.is_dir) {
      if (is_skipped_folder(name)) continue;
      struct stat st {};
      // A folder reached twice (through a link) is scanned once, so a link loop cannot hang us.
      if (::stat(host_path.c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) {
        continue;
      }
      // Subfolders are scanned depth-first as they are met, so their files take index numbers
      // before the rest of this folder's files.
      index_folder(engine, source, host_path, visited);
      continue;
    }
    if (has_skipped_extension(name)) continue;
    if (dir_id == FolderIndex::kNone) {
      dir_id = static_cast<uint32_t>(index.dirs.size());
      index.dirs.push_back(host_dir);
    }
    const uint32_t hash = file_name_hash(name);
    // Each earlier file in this source's index with the same hash raises a retry-or-quit box
    // naming the file and both folders. The loop compares hashes only, and the file is still added
    // once the boxes return.
    for (uint32_t e = index.first_with(hash); e != FolderIndex::kNone; e = index.next_same[e]) {
      retry_or_quit_boxf(engine, sjis("ファイル[ %s ]が[ %s ]と[ %s ]に存在します").c_str(),
                         name.c_str(), host_name_to_cp932(index.dirs[index.dir_of[e]]).c_str(),
                         host_name_to_cp932(host_dir).c_str());
    }
    // The host name is kept for opening; the converted name is kept for matching.
    index.add(hash, dir_id, entry.name, name);
    pump_while_scanning(engine);
  }
}

// Tries `name`.arc: below the base folder when one is set and the file is there, else in the
// game folder. True when a valid archive was taken into `source`.
bool try_archive(Engine& engine, DataSource& source, std::string_view name) {
  Sources& s = *engine.sources;
  const std::string file_name = std::string(name) + ".arc";
  std::optional<std::string> path;
  // The base folder is looked in first, then the game folder.
  if (!s.base_folder.empty()) path = host_find(s.base_folder, file_name);
  if (!path) path = host_find(s.game_dir, file_name);
  if (!path) return false;
  std::FILE* f = std::fopen(path->c_str(), "rbe");
  if (!f) return false;
  struct stat st {};
  ArchiveIndex index;
  // Set before the check so that a path that is not a regular file still has a reason to log.
  // archive_read_index overwrites it with its own reason when it refuses.
  std::string why = "not a regular file";
  ArchiveCheck check = ArchiveCheck::kNotArchive;
  if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
    check = archive_read_index(f, static_cast<uint64_t>(st.st_size), index, &why);
  }
  std::fclose(f);
  // A file that is there but unusable is logged and ignored. source_register then looks for a
  // folder of the same name instead.
  if (check != ArchiveCheck::kOk) {
    debug_logf(engine, "source_register : [%s] is not a usable archive (%s); ignored",
               host_name_to_cp932(*path).c_str(), why.c_str());
    return false;
  }
  source.path = *path;
  source.archive = std::move(index);
  source.kind = SourceKind::kArchive;
  return true;
}

std::optional<std::string> find_folder(const Sources& s, std::string_view name) {
  if (!s.base_folder.empty()) {
    // Same order as try_archive: the base folder first, then the game folder, and only a real
    // folder counts.
    if (auto p = host_find(s.base_folder, name); p && host_is_dir(*p)) return p;
  }
  if (auto p = host_find(s.game_dir, name); p && host_is_dir(*p)) return p;
  return std::nullopt;
}

DataSource* find_registered(Sources& s, std::string_view name) {
  for (auto& source : s.list) {
    // Names are compared without regard to case, so registering "Data" again reuses the record of
    // "data".
    if (sjis_equal_nocase(source->name, name)) return source.get();
  }
  return nullptr;
}

}  // namespace

// Appends entry e to the parallel arrays and links it at the tail of its hash's chain. `chains`
// maps a hash to its (first, last) entries, so adding takes constant time and a chain follows scan
// order. Example: hashes h, k, h added as entries 0, 1, 2 give chains[h] = (2 pairs: first 0, last
// 2) and next_same[0] = 2.
void FolderIndex::add(uint32_t hash, uint32_t dir, std::string host_name, std::string name) {
  const auto e = static_cast<uint32_t>(hashes.size());
  hashes.push_back(hash);
  dir_of.push_back(dir);
  host_names.push_back(std::move(host_name));
  names.push_back(std::move(name));
  next_same.push_back(kNone);
  auto [it, fresh] = chains.try_emplace(hash, e, e);
  if (!fresh) {
    next_same[it->second.second] = e;
    it->second.second = e;
  }
}

int source_register(Engine& engine, std::string_view name, bool audio_only) {
  Sources& s = *engine.sources;
  // The lock is held through the whole registration, including the folder scan and any boxes it
  // shows.
  std::lock_guard guard(s.lock);
  std::unique_ptr<DataSource> fresh;
  DataSource* source = find_registered(s, name);
  // A name already registered is reset in place, keeping its place in the list and its first
  // spelling, so the search order does not change on a re-read.
  if (source) {
    const std::string keep_name = source->name;
    *source = DataSource();
    source->name = keep_name;
  } else {
    fresh = std::make_unique<DataSource>();
    source = fresh.get();
    source->name = std::string(name);
  }
  source->audio_only = audio_only;

  if (!try_archive(engine, *source, name)) {
    const auto folder = find_folder(s, name);
    if (!folder) return -1;  // a fresh record is dropped; a re-read one stays, empty
    source->path = host_absolute(*folder);
    source->kind = SourceKind::kFolder;
    std::set<FolderId> visited;
    struct stat st {};
    // The root folder is marked as visited first, so a link inside it back to the root is not
    // scanned again.
    if (::stat(source->path.c_str(), &st) == 0) visited.insert({st.st_dev, st.st_ino});
    index_folder(engine, *source, source->path, visited);
    source->indexed = true;
  }
  // A new record joins the list only on success, at the end, after every source registered before
  // it.
  if (fresh) s.list.push_back(std::move(fresh));
  // The SourceKind as a number; sources_register_startup takes 1 from "fastdata" to mean release
  // mode.
  return static_cast<int>(source->kind);
}

const std::vector<std::pair<std::string, bool>>& startup_source_names() {
  static const std::vector<std::pair<std::string, bool>> names = [] {
    std::vector<std::pair<std::string, bool>> out;
    // 59 names in all: "fastdata9" down to "fastdata1", then each family followed by its numbers 9
    // down to 1, with "stream" and "voice" audio-only. Example: the list begins fastdata9 …
    // fastdata1, scenario, scenario9 … scenario1, data.
    for (int i = 9; i >= 1; --i) out.emplace_back("fastdata" + std::to_string(i), false);
    const std::pair<const char*, bool> families[] = {{"scenario", false},
                                                     {"data", false},
                                                     {"slowdata", false},
                                                     {"stream", true},
                                                     {"voice", true}};
    for (const auto& [family, audio] : families) {
      out.emplace_back(family, audio);
      for (int i = 9; i >= 1; --i) out.emplace_back(family + std::to_string(i), audio);
    }
    return out;
  }();
  return names;
}

void sources_register_startup(Engine& engine) {
  // "update" is registered first, so when it exists it is searched before every other source.
  source_register(engine, "update", false);
  // "fastdata" is registered before the fast folder file is read. Its result decides release mode,
  // which skips both fast folder readings and the status window.
  engine.sources->release_mode = source_register(engine, "fastdata", false) == 1;
  if (!engine.sources->release_mode) {
    engine.platform.status_show("BOOTING VOSTEL...", "フォルダ情報の読み込み中…");
  }
  // The fast folder is read before the loop, so refresh_archive_copy can update each copy before
  // try_archive looks below the base folder for it.
  fast_folder_read_first(engine);
  for (const auto& [name, audio_only] : startup_source_names()) {
    refresh_archive_copy(engine, name);
    source_register(engine, name, audio_only);
  }
  engine.platform.status_close();
}

void sources_register_scenario(Engine& engine) {
  source_register(engine, "scenario", false);
  for (int i = 9; i >= 1; --i) source_register(engine, "scenario" + std::to_string(i), false);
}

std::unique_ptr<DataStream> source_open(Engine& engine, std::string_view name,
                                        std::string_view mode) {
  Sources& s = *engine.sources;
  std::lock_guard guard(s.lock);
  const LookupKey key(name);
  auto open_below_base = [&]() -> std::unique_ptr<DataStream> {
    if (s.base_folder.empty()) return nullptr;
    const auto path = host_find(s.base_folder, name);
    return path ? DataStream::open(*path, mode) : nullptr;
  };
  if (!key.audio) {
    if (auto stream = open_below_base()) return stream;
  }
  // A name with a folder part that is not found below the base folder is not looked for in the
  // sources.
  if (key.has_folder) return nullptr;
  for (const auto& source : s.list) {
    std::unique_ptr<DataStream> stream;
    if (source->kind == SourceKind::kFolder) {
      // The first candidate that opens ends the search; one that fails to open passes on to the
      // next.
      for_each_candidate(source->index, key, [&](const std::string& path) {
        stream = DataStream::open(path, mode);
        return stream != nullptr;
      });
    } else if (const auto i = archive_find(source->archive.entries, key.hash)) {
      const auto& entries = source->archive.entries;
      // The stream is the archive file itself, limited to the member's offset and its size taken
      // from the next entry.
      stream = DataStream::open(source->path, mode, entries[*i].offset,
                                archive_member_size(entries, *i));
    }
    if (stream) return stream;
  }
  if (key.audio) return open_below_base();
  return nullptr;
}

std::unique_ptr<DataStream> Ffopen(Engine& engine, std::string_view name, std::string_view mode) {
  // The name is copied into a string so the box's format gets a null-terminated text.
  const std::string asked(name);
  for (;;) {
    if (auto stream = source_open(engine, name, mode)) return stream;
    // The lock is not held here: the sound thread goes on while the box is open.
    retry_or_quit_boxf(engine, sjis("Ffopen : ファイル[%s]の読み込みで失敗しました").c_str(),
                       asked.c_str());
  }
}

std::optional<std::string> source_locate(Engine& engine, std::string_view name) {
  Sources& s = *engine.sources;
  std::lock_guard guard(s.lock);
  const LookupKey key(name);
  auto below_base = [&]() -> std::optional<std::string> {
    if (s.base_folder.empty()) return std::nullopt;
    auto path = host_find(s.base_folder, name);
    // Only a regular file below the base folder counts here, while source_open takes whatever
    // opens.
    if (path && !host_is_file(*path)) path.reset();
    return path;
  };
  if (!key.audio) {
    if (auto path = below_base()) return path;
  }
  if (key.has_folder) return std::nullopt;
  for (const auto& source : s.list) {
    if (source->kind == SourceKind::kFolder) {
      std::optional<std::string> found;
      for_each_candidate(source->index, key, [&](const std::string& path) {
        found = path;
        return true;
      });
      if (found) return found;
    } else if (archive_find(source->archive.entries, key.hash)) {
      // For an archive member the archive's own path is returned, since a member has no file of
      // its own.
      return source->path;
    }
  }
  if (key.audio) return below_base();
  return std::nullopt;
}

bool source_exists(Engine& engine, std::string_view name) {
  return source_locate(engine, name).has_value();
}

uint32_t source_size(Engine& engine, std::string_view name) {
  Sources& s = *engine.sources;
  std::lock_guard guard(s.lock);
  const LookupKey key(name);
  auto below_base = [&]() -> std::optional<uint64_t> {
    if (s.base_folder.empty()) return std::nullopt;
    const auto path = host_find(s.base_folder, name);
    return path ? plain_file_size(*path) : std::nullopt;
  };
  if (!key.audio) {
    if (auto size = below_base()) return clamp_size(*size);
  }
  for (const auto& source : s.list) {
    if (source->kind == SourceKind::kFolder) {
      // For names that are not audio, audio-only folder sources are skipped here; archive sources
      // are not.
      if (!key.audio && source->audio_only) continue;
      std::optional<uint64_t> size;
      for_each_candidate(source->index, key, [&](const std::string& path) {
        size = plain_file_size(path);
        return size.has_value();
      });
      if (size) return clamp_size(*size);
    } else if (const auto i = archive_find(source->archive.entries, key.hash)) {
      return archive_member_size(source->archive.entries, *i);
    }
  }
  if (key.audio) {
    if (auto size = below_base()) return clamp_size(*size);
  }
  // A name found nowhere gives 0, the same as an empty file.
  return 0;
}

uint32_t source_file_time(Engine& engine, std::string_view name) {
  Sources& s = *engine.sources;
  std::lock_guard guard(s.lock);
  const LookupKey key(name);
  auto time_of = [](const std::string& path) -> std::optional<uint64_t> {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return host_file_time(st);
  };
  auto below_base = [&]() -> std::optional<uint64_t> {
    if (s.base_folder.empty()) return std::nullopt;
    const auto path = host_find(s.base_folder, name);
    return path ? time_of(*path) : std::nullopt;
  };
  std::optional<uint64_t> time;
  if (!key.audio) time = below_base();
  // Only folder sources give a time; archives are skipped, so a name found only in an archive
  // gives 0.
  for (size_t i = 0; !time && i < s.list.size(); ++i) {
    if (s.list[i]->kind != SourceKind::kFolder) continue;
    for_each_candidate(s.list[i]->index, key, [&](const std::string& path) {
      time = time_of(path);
      return time.has_value();
    });
  }
  if (!time && key.audio) time = below_base();
  // The 64-bit host time is cut to its low 32 bits.
  return time ? static_cast<uint32_t>(*time) : 0;
}

void set_base_folder(Engine& engine, std::string host_folder) {
  std::lock_guard guard(engine.sources->lock);
  engine.sources->base_folder = std::move(host_folder);
}

std::optional<std::string> writable_path(Engine& engine, std::string_view relative) {
  Sources& s = *engine.sources;
  std::lock_guard guard(s.lock);
  // The save folder when set, else the fast folder, else the writable root.
  const std::string& root = !s.save_dir.empty()      ? s.save_dir
                            : !s.fast_folder.empty() ? s.fast_folder
                                                     : s.writable_root;
  return host_path_for_write(root, relative);
}

bool release_mode(const Engine& engine) { return engine.sources->release_mode; }

std::string fallback_writable_root(const std::string& game_dir) {
  const std::string data_home = host_user_dir("XDG_DATA_HOME", ".local/share", ".");
  std::string game = host_absolute(game_dir);
  const size_t slash = game.rfind('/');
  // Only the last part of the absolute game folder names the data folder. Example:
  // "/opt/games/foo" gives ".../vostel/foo", and an empty last part becomes "game".
  if (slash != std::string::npos) game = game.substr(slash + 1);
  if (game.empty()) game = "game";
  return data_home + "/vostel/" + game;
}

}  // namespace vostel
