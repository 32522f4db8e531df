// The engine side of saves and system data: the snapshot that `save_point` takes of the main
// script thread, writing it to a file, restoring a file into the interpreter after a load's pass
// reset, the named save and load dialogs, and the persistent variables with the name flags. The
// layout of the files is `save_format.h`'s; each subsystem hands over what it keeps in a save
// through its own pair of functions (history, sound), so this file only orchestrates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "persist/save_format.h"
#include "script/value.h"

namespace vostel {

struct Engine;

inline constexpr char kSaveWriteError[] = "ファイルの書き込みでエラーが発生しました";
inline constexpr char kSystemDataFile[] = "savedata\\vostel_system.mss";

struct Saves {
  Saves() = default;
  Saves(const Saves&) = delete;
  Saves& operator=(const Saves&) = delete;
  ~Saves();

  // The snapshot: header fields, thumbnail, frames of the main thread and deep copies of the
  // values (arrays copied once each, sharing kept; texts shared; texts of text arrays copied).
  SaveHeader header;
  SaveThumbnail thumbnail;
  std::vector<SaveFrame> frames;
  std::vector<ScriptValue> globals;
  std::vector<ScriptValue> thread;
  std::vector<ScriptValue> stack;

  bool points_enabled = false;  // `save_point` takes snapshots
  bool just_loaded = false;     // the next save to a negative slot is skipped
  std::string load_path;        // host path of the file a load request restores
  std::string dialog_folder;    // where the next named dialog starts; empty: the save folder

  // What the last restore found, for the start of the pass that follows it.
  bool restored = false;
  int32_t start_value = 0;
  SaveMusic music;

  // The name flag set of the system data.
  std::array<uint32_t, kFlagSlots> flags{};
};

// Snapshot tables emptied, save points off, the history of the header cleared.
void saves_pass_reset(Engine& engine);
void save_snapshot_take(Engine& engine);
void save_snapshot_clear(Saves& saves);
// The host path of a slot: "savedata\\vostel_%04d.sav", below 0 "savedata\\vostel_last.sav".
std::string save_slot_path(Engine& engine, int32_t slot);
// Writes the snapshot (and then the system data); false when the file could not be written
// (the error box has been shown and the old file is untouched).
bool save_file_write(Engine& engine, const std::string& host_path);
// The load request: the file becomes the load path and the run cycle ends with a load.
void save_request_load(Engine& engine, const std::string& host_path);
// After a load's pass reset: the file of the load path becomes the game's state when it is a
// whole, valid save; otherwise the pass starts afresh.
void save_file_restore(Engine& engine);
// The first value of the start event and whether the pass continues a restored game.
bool save_restored(const Engine& engine);
int32_t save_start_value(const Engine& engine);

// The named save and load of the menu and of `save_as` / `load_as`: 0 when done, -1 otherwise.
int32_t named_save(Engine& engine);
int32_t named_load(Engine& engine);

// System data: read once, at the first pass reset; written after every save and at the end.
void system_data_read(Engine& engine);
void system_data_write(Engine& engine);
// The release step: system data written, snapshot and thumbnail freed.
void saves_release(Engine& engine);

}  // namespace vostel
