// Data sources: every data file of a game is asked for by its bare name ("start.mjo",
// "bg01.png") and found in a fixed list of folders and archives below the game folder, searched
// in the order they were registered, so that earlier sources override later ones ("update"
// overrides everything, "fastdata" overrides "data"). Folder trees are indexed once when they are
// registered; archives carry their own index.
//
// Every operation takes the lookup lock (recursive): the main thread and the sound thread both
// open files through here.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resource/archive.h"
#include "resource/stream.h"

namespace vostel {

struct Engine;

// The files of one folder tree, in the order they were found. Lookups go by name hash; the
// chain `next_same` links the files of equal hash in index order.
struct FolderIndex {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  std::vector<uint32_t> hashes;
  std::vector<uint32_t> dir_of;         // index into `dirs`
  std::vector<std::string> host_names;  // on-disk name
  std::vector<std::string> names;       // the same as Shift-JIS, for matching asked names
  std::vector<uint32_t> next_same;      // next file of the same hash, or kNone
  std::vector<std::string> dirs;        // absolute host folder, no trailing '/'
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> chains;  // hash -> first, last

  size_t size() const { return hashes.size(); }
  void clear() { *this = FolderIndex(); }
  void add(uint32_t hash, uint32_t dir, std::string host_name, std::string name);
  uint32_t first_with(uint32_t hash) const {
    const auto it = chains.find(hash);
    return it == chains.end() ? kNone : it->second.first;
  }
};

enum class SourceKind { kFolder = 0, kArchive = 1 };

struct DataSource {
  std::string name;  // base name it was registered under (Shift-JIS)
  std::string path;  // host path of the archive file, or of the folder
  ArchiveIndex archive;
  FolderIndex index;
  bool indexed = false;
  bool audio_only = false;
  SourceKind kind = SourceKind::kFolder;
};

struct Sources {
  std::string game_dir;       // host folder of the game; relative names are found below it
  std::string writable_root;  // where written files go when no fast folder is set
  std::string save_dir;       // --save-dir: overrides every other place for written files
  std::vector<std::unique_ptr<DataSource>> list;  // search order
  std::string base_folder;                        // host folder, or empty
  std::string fast_folder;                        // host folder, or empty
  bool release_mode = false;
  uint32_t files_since_pump = 0;
  mutable std::recursive_mutex lock;
};

// Registers (or re-reads in place) the source `name`: the archive name + ".arc" if there is a
// valid one, else the folder `name`. 1 archive, 0 folder, -1 neither (nothing added).
int source_register(Engine& engine, std::string_view name, bool audio_only);

// The start-up registration in its fixed order, with the fast-folder reading and the archive
// copies; sets release mode from "fastdata".
void sources_register_startup(Engine& engine);
// The names registered after "update" and "fastdata", with their audio-only flag, in order.
const std::vector<std::pair<std::string, bool>>& startup_source_names();
// Registers "scenario", "scenario9" ... "scenario1" again (the module loader does this when a
// module is missing, so modules compiled while the game runs are found).
void sources_register_scenario(Engine& engine);

// Opens a data file by name ("rb", or "rt" for text); nullptr when not found.
std::unique_ptr<DataStream> source_open(Engine& engine, std::string_view name,
                                        std::string_view mode);
// As source_open, but asks Retry/Cancel until the file opens; Cancel ends the program.
std::unique_ptr<DataStream> Ffopen(Engine& engine, std::string_view name, std::string_view mode);
// The physical host path that holds the name (the plain file, or the archive); nullopt if none.
std::optional<std::string> source_locate(Engine& engine, std::string_view name);
bool source_exists(Engine& engine, std::string_view name);
// Size in bytes (0 when not found).
uint32_t source_size(Engine& engine, std::string_view name);
// Low 32 bits of the Windows file time of the plain file that holds the name; 0 when not found
// or only in an archive.
uint32_t source_file_time(Engine& engine, std::string_view name);

void set_base_folder(Engine& engine, std::string host_folder);
// The host path a written file (a game path such as "savedata\\vostel_system.mss") goes to:
// below the fast folder when one is set, else below the writable root. nullopt for a path that
// would leave its folder.
std::optional<std::string> writable_path(Engine& engine, std::string_view relative);
bool release_mode(const Engine& engine);

// The folder for written files when the game folder itself cannot be written:
// $XDG_DATA_HOME/vostel/<game folder name>.
std::string fallback_writable_root(const std::string& game_dir);

}  // namespace vostel
