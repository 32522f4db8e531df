// Folders held open as descriptors. Everything the removal program deletes is reached from an open
// folder with openat and O_NOFOLLOW: the folder found is the folder worked on, and a symbolic link
// met on the way (to a file or a folder) is never followed — a link is removed as itself, and its
// target is never touched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

class FolderFd {
 public:
  FolderFd() = default;
  // Opens the folder at a host path (links in the path are followed: the user named it).
  static FolderFd open(const std::string& host_path);
  FolderFd(FolderFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderFd& operator=(FolderFd&& other) noexcept;
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;
  ~FolderFd();

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // The sub-folder `name` (an on-disk name); invalid when it is missing, not a folder, or a link.
  FolderFd child(const std::string& name) const;

 private:
  explicit FolderFd(int fd) : fd_(fd) {}
  int fd_ = -1;
};

enum class EntryKind { kFile, kFolder, kLink, kOther };

struct FolderEntry {
  std::string name;  // on-disk bytes
  EntryKind kind = EntryKind::kOther;
};

// The entries of an open folder without "." and "..", sorted by name; kinds as lstat sees them.
std::vector<FolderEntry> folder_entries(const FolderFd& folder);

// The entries whose name means the Shift-JIS `name` without regard to the case of single-byte
// letters (as Windows matches names); the name exactly as written on disk comes first.
std::vector<FolderEntry> folder_find(const FolderFd& folder, std::string_view cp932_name);

// Deletes the entry `name` unless it is a folder (a link to a folder is deleted: it is a link).
bool remove_non_folder(const FolderFd& folder, const std::string& name);
// Removes the folder `name` when it is empty (never a link).
bool remove_empty_folder(const FolderFd& folder, const std::string& name);
// Removes `name` with everything below it, depth first, never following a link. Trees deeper
// than a sane settings key are left alone below that depth. True when `name` is gone.
bool remove_tree(const FolderFd& folder, const std::string& name);

// Whether any entry that is not a folder lies in the folder or anywhere below it (links count as
// such entries; they are not followed) whose on-disk name `counts`. Folders deeper than the
// limit are not looked into.
bool any_file_below(const FolderFd& folder, const std::function<bool(std::string_view)>& counts);

}  // namespace vostel
