// The file chooser drawn inside the game window with Dear ImGui, for the engine's save and open
// dialogs (screen captures, saves under a name): the folder's subfolders and matching files, a
// name field, and the overwrite question of a save dialog. The loop that waits for the choice
// belongs to SdlPlatform.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vostel {

struct FileChooser {
  FileDialogDesc desc;
  std::string folder;  // the host folder shown
  std::array<char, 1024> name{};
  std::vector<std::string> folders;  // below `folder`, sorted
  std::vector<std::string> files;    // in `folder`, matching the patterns, sorted
  bool asking_overwrite = false;
  bool focus_name = true;
};

// Opens the chooser on the dialog's folder (or the current one) with its proposed name.
FileChooser file_chooser_open(const FileDialogDesc& desc);

// Whether `name` matches one of the patterns ("*.bmp"; none: every name), letters compared without
// regard to case.
bool file_pattern_matches(const std::vector<std::string>& patterns, const std::string& name);

// The chooser's answer: a host path, or nullopt for Cancel.
struct FileChoice {
  std::optional<std::string> path;
};

// Submits the chooser for one ImGui frame; the answer once the player chose or cancelled.
// `cancel` (Escape, the window's close button) answers Cancel; `confirm` (Return) presses the
// default button: save or open, or yes to the overwrite question.
std::optional<FileChoice> show_file_chooser(FileChooser& chooser, bool cancel, bool confirm);

}  // namespace vostel
