/*
 * Keeps a FileChooser in step with the host folder it shows and draws it as one fixed ImGui window
 * per frame. file_chooser_open picks the starting folder and fills the name buffer, enter and
 * read_folder rebuild the sorted folder and file lists whenever the folder changes, and
 * show_file_chooser turns clicks, the name field and the cancel and confirm flags into an answer.
 * A save onto an existing file first sets asking_overwrite, and the following frames show the
 * question in place of the save button until yes, no or another file pick.
 */
#include "platform/sdl/file_chooser.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vostel {
namespace {

namespace fs = std::filesystem;

// Only the part after "###" is the ImGui id, so the title can differ per dialog while ImGui keeps
// one window.
constexpr char kWindowId[] = "###vostel-file-chooser";

void set_name(FileChooser& c, const std::string& name) {
  // Clearing first and copying at most size - 1 bytes keeps the buffer NUL-terminated; a longer
  // name is cut to 1023 bytes.
  c.name.fill('\0');
  std::memcpy(c.name.data(), name.data(), std::min(name.size(), c.name.size() - 1));
}

// The folder's entries; unreadable entries are left out, an unreadable folder shows empty.
void read_folder(FileChooser& c) {
  c.folders.clear();
  c.files.clear();
  std::error_code ec;
  // The loop stops at the first error, whether opening the folder or stepping; entries read before
  // it stay listed.
  for (fs::directory_iterator it(c.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names starting with '.' are left out as hidden.
    if (name.empty() || name[0] == '.') continue;
    // An entry whose kind cannot be read counts as a file and goes on to the pattern check.
    std::error_code kind_ec;
    if (it->is_directory(kind_ec)) {
      c.folders.push_back(name);
    } else if (file_pattern_matches(c.desc.patterns, name)) {
      c.files.push_back(name);
    }
  }
  std::sort(c.folders.begin(), c.folders.end());
  std::sort(c.files.begin(), c.files.end());
}

void enter(FileChooser& c, const std::string& folder) {
  c.folder = folder;
  read_folder(c);
}

// Adds the pattern's extension when the name has none, as a save dialog with a default
// extension does.
std::string with_extension(const FileChooser& c, std::string name) {
  if (c.desc.kind != FileDialogKind::kSave || c.desc.patterns.empty()) return name;
  const std::string& pattern = c.desc.patterns.front();
  // Only a "*.ext" pattern gives an extension: with {"*.bmp"}, "shot" becomes "shot.bmp", while
  // "shot.v1" stays as typed because any dot counts as an extension.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return name;
  if (name.find('.') == std::string::npos) name += pattern.substr(1);
  return name;
}

}  // namespace

bool file_pattern_matches(const std::vector<std::string>& patterns, const std::string& name) {
  if (patterns.empty()) return true;
  for (const std::string& p : patterns) {
    if (p == "*" || p == "*.*") return true;
    // The rest of the pattern after '*' must end the name; a name shorter than that rest is
    // skipped, which also keeps the substr below in range. Example: "*.bmp" against "A.BMP"
    // compares ".bmp" with ".BMP" and matches.
    if (p.size() < 2 || p[0] != '*' || name.size() < p.size() - 1) continue;
    const std::string tail = p.substr(1);
    const std::string end = name.substr(name.size() - tail.size());
    if (std::equal(tail.begin(), tail.end(), end.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

FileChooser file_chooser_open(const FileDialogDesc& desc) {
  FileChooser c;
  c.desc = desc;
  std::error_code ec;
  std::string folder = desc.folder;
  // An empty or missing folder falls back to the process's current directory.
  if (folder.empty() || !fs::is_directory(folder, ec)) folder = fs::current_path(ec).string();
  set_name(c, desc.file_name);
  enter(c, folder);
  return c;
}

std::optional<FileChoice> show_file_chooser(FileChooser& c, bool cancel, bool confirm) {
  // Cancel answers before anything is drawn, so that frame submits no window.
  if (cancel) return FileChoice{};
  const ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(view->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // At most 560 x 420 points, and 16 points narrower and shorter than a smaller viewport.
  ImGui::SetNextWindowSize(
      ImVec2(std::min(560.0f, view->Size.x - 16), std::min(420.0f, view->Size.y - 16)),
      ImGuiCond_Always);
  const std::string title = c.desc.title + kWindowId;
  std::optional<FileChoice> answer;
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  if (ImGui::Button("上へ")) {
    const fs::path parent = fs::path(c.folder).parent_path();
    if (!parent.empty()) enter(c, parent.string());
  }
  ImGui::SameLine();
  ImGui::TextUnformatted(c.folder.c_str());
  // Two frame rows are kept below the list for the name field and the button row.
  const float footer = ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetStyle().ItemSpacing.y;
  if (ImGui::BeginListBox("##entries", ImVec2(-FLT_MIN, -footer))) {
    std::string entered;
    for (const std::string& f : c.folders) {
      if (ImGui::Selectable(("[" + f + "]").c_str())) entered = f;
    }
    for (const std::string& f : c.files) {
      // Compared with the buffer up to its first NUL.
      const bool chosen = f == c.name.data();
      if (ImGui::Selectable(f.c_str(), chosen, ImGuiSelectableFlags_AllowDoubleClick)) {
        set_name(c, f);
        c.asking_overwrite = false;
      }
    }
    ImGui::EndListBox();
    // Entering waits until the list is ended because enter clears c.folders, which the loop above
    // iterates.
    if (!entered.empty()) enter(c, (fs::path(c.folder) / entered).string());
  }
  // The name field takes the keyboard once, on the first frame.
  if (c.focus_name) {
    ImGui::SetKeyboardFocusHere();
    c.focus_name = false;
  }
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputText("##name", c.name.data(), c.name.size());
  const std::string name = with_extension(c, c.name.data());
  // A name holding '/' is refused, so the path stays directly inside the shown folder.
  const bool usable = !name.empty() && name.find('/') == std::string::npos;
  const std::string path = (fs::path(c.folder) / name).string();
  if (c.asking_overwrite) {
    ImGui::TextUnformatted((name + " は既に存在します。上書きしますか？").c_str());
    // Return counts as yes here.
    if (ImGui::Button("はい") || confirm) answer = FileChoice{path};
    ImGui::SameLine();
    if (ImGui::Button("いいえ")) c.asking_overwrite = false;
  } else {
    const char* label = c.desc.kind == FileDialogKind::kSave ? "保存" : "開く";
    // An unusable name makes the button do nothing; opening a file that does not exist gives no
    // answer and the window stays.
    if ((ImGui::Button(label) || confirm) && usable) {
      std::error_code ec;
      const bool exists = fs::exists(path, ec);
      if (c.desc.kind == FileDialogKind::kSave && exists) {
        c.asking_overwrite = true;
      } else if (c.desc.kind == FileDialogKind::kSave || exists) {
        answer = FileChoice{path};
      }
    }
    ImGui::SameLine();
    // Cancel is a choice with no path.
    if (ImGui::Button("キャンセル")) answer = FileChoice{};
  }
  ImGui::End();
  return answer;
}

}  // namespace vostel
